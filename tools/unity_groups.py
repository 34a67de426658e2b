#!/usr/bin/env python3
"""Groups a library's sources for a unity build: files compiled as one translation unit.

A group's files share one compile, so the headers they include and the templates they instantiate
are handled once instead of once per file (the runtime's sources each spend about half their
compile there). Files join a group only when that cannot change what any of them means:

- no name one file keeps to itself (in its anonymous namespace or `static`) is defined by another
  file of the group or declared at the top level of a header another file includes, so no call
  meets an overload it did not see alone;
- no macro a file defines is a name of another file of the group;
- files join only files with the same file-wide `using namespace` directives (a directive reaches
  the files after it).
Macro uses at the top level (a test case, a state accessor) are not read as names: what they
define is named by their arguments.

Names are read from the top-level lines of the sources (this code base writes them from column 0),
so a name hidden from that reading can still clash: the compile then fails, and renaming the
file's own name mends it. Prints "file=group" for each grouped file; files left alone are not
printed. Used by vh_unity_groups in cmake/Vornhaven.cmake.
"""
import argparse
import os
import re
import sys

SKIP = ("namespace", "}", "#", "//", "/*", "*", "using namespace", "template", 'extern "C"', "static_assert")
TYPE = re.compile(r"(?:struct|class|union|enum(?: class)?)\s+(\w+)")
ALIAS = re.compile(r"using\s+(\w+)\s*=")
NAME = re.compile(r"[^(=\[{;]*?(\w+)\s*(?:\(|\[|=|\{|;)")
MACRO = re.compile(r"#\s*define\s+(\w+)")
ATTRIBUTES = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)+")
MORE_DECLARATORS = re.compile(r",\s*(\w+)\s*=(?!=)")
# A macro's use at the top level (TEST(...), a state accessor macro): what it defines is named
# by its arguments.
MACRO_CALL = re.compile(r"[A-Z][A-Z0-9_]*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def top_level_names(text):
    """(names kept to the file, other top-level names, macro names, file-wide using-directives)."""
    local, public, macros = set(), set(), set()
    in_anonymous = False
    for line in text.split("\n"):
        if line.startswith("namespace {"):
            in_anonymous = True
            continue
        if in_anonymous and line.startswith("}") and "namespace" in line:
            in_anonymous = False
            continue
        m = MACRO.match(line)
        if m:
            macros.add(m.group(1))
            continue
        line = ATTRIBUTES.sub("", line)  # "[[noreturn]] void fail(...)" defines fail
        if not line or not (line[0].isalpha() or line[0] == "_") or line.startswith(SKIP):
            continue
        m = TYPE.match(line) or ALIAS.match(line) or NAME.match(line)
        if not m or MACRO_CALL.match(line):
            continue
        names = {m.group(1)}
        if NAME.match(line) and not TYPE.match(line) and not ALIAS.match(line):
            names |= set(MORE_DECLARATORS.findall(line))  # "int a = 0, b = 1;"
        (local if in_anonymous or line.startswith("static ") else public).update(names)
    return local, public, macros, frozenset(re.findall(r"^using namespace ([\w:]+);", text, re.M))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class Source:
    def __init__(self, path, include_roots, header_names):
        text = read(path)
        self.path = path
        self.local, self.public, self.macros, self.usings = top_level_names(text)
        self.seen = set(self.public) | self.local
        for header in INCLUDE.findall(text):
            found = [os.path.join(r, header) for r in include_roots if os.path.exists(os.path.join(r, header))]
            full = found[0] if found else header
            if full not in header_names:
                names = set()
                if os.path.exists(full):
                    local, public, macros, _ = top_level_names(read(full))
                    names = local | public | macros
                header_names[full] = names
            self.seen |= header_names[full]

    def clashes(self, other):
        return bool(self.usings != other.usings or self.local & other.seen or other.local & self.seen
                    or self.macros & (other.seen | other.macros) or other.macros & self.seen)


def groups(paths, size, include_roots):
    header_names = {}
    sources = [Source(p, include_roots, header_names) for p in paths]
    out = []
    for s in sources:
        for g in out:
            if len(g) < size and not any(s.clashes(o) for o in g):
                g.append(s)
                break
        else:
            out.append([s])
    return [g for g in out if len(g) > 1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--size", type=int, default=8, help="the most files in one group")
    ap.add_argument("--include-root", action="append", default=[],
                    help="a folder the sources' includes are relative to (first match wins)")
    ap.add_argument("sources", nargs="*")
    args = ap.parse_args()
    for i, g in enumerate(groups(args.sources, args.size, args.include_root)):
        for s in g:
            print(f"{s.path}=g{i}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
