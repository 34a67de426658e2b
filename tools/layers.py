#!/usr/bin/env python3
"""The libraries of src/ and their declared dependencies: which folder belongs to which library, and
which include lines and symbols cross them.

Each library declares itself in its own CMakeLists.txt, beside its sources, with its direct
dependencies: a runtime library as `vh_runtime_library(vh_rt_xml DEPS core objc libc foundation)`
(the folder of that CMakeLists.txt, or the FOLDERS it names under src/runtime/, holds its files),
the others as `vh_library(vh_cpu ... LIBS vh_common ...)` (the project's libraries among LIBS, and
those under USES, whose headers alone it includes), a program as `add_executable` and a shared
object as `add_library(NAME SHARED ...)`, each with its `target_link_libraries`. This script reads those declarations (besides them only the process's own
declaration and its catalog name the libraries it is assembled from).

`--check` fails on an include line of a header of a library the including file's library does not
declare, on a declared dependency that closes a cycle, on a dependency that names no library and
on a source file or header in no library. `--links DIR` fails when a library's archive (found under
DIR) needs a symbol that only libraries outside its declared dependencies (and theirs) define.
`--graph` prints each library with its direct dependencies, bottom to top, for
docs/architecture.md. Without options the script prints a report: the libraries with their
folders, the declared pairs, the include lines that cross libraries, and the largest knot of
components (a .cpp with its .h; the strongly connected components of the include graph).
"""
import argparse
import os
import re
import subprocess
import sys
from collections import Counter, defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
# The libraries outside src/runtime/ a runtime library's DEPS may name (by their name without
# "vh_"); every other name is a runtime library's, "vh_rt_" + name.
OUTSIDE = ("common", "macho", "app", "cpu", "host", "host_audio", "host_audio_codec")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CALL = re.compile(r'^\s*(vh_runtime_library|vh_library|add_executable|add_library|target_link_libraries)\s*\(([^)]*)\)', re.M)
KEYWORDS = {"DEPS", "FOLDERS", "LIBS", "USES", "SOURCES", "PUBLIC", "PRIVATE", "INTERFACE"}


class Library:
    def __init__(self, name, folder, cmake):
        self.name, self.folder, self.cmake = name, folder, cmake  # folder relative to src/
        self.folders = []      # folders it holds whole (relative to src/)
        self.sources = []      # files it names one by one (relative to src/)
        self.deps = []         # declared direct dependencies, as library names
        self.line = 0          # the declaration's line in its CMakeLists.txt


def dep_target(short):
    return "vh_" + short if short in OUTSIDE else "vh_rt_" + short


def split_args(text):
    return [t for t in re.sub(r"#[^\n]*", "", text).split()]


def read_declarations(src):
    """Every library and program of src/ with its folders, files and declared dependencies."""
    libs = {}
    for dirpath, dirnames, names in os.walk(src):
        dirnames.sort()
        if "CMakeLists.txt" not in names:
            continue
        path = os.path.join(dirpath, "CMakeLists.txt")
        folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
        text = open(path, encoding="utf-8").read()
        mine = []
        for m in CALL.finditer(text):
            kind, args = m.group(1), split_args(m.group(2))
            if not args:
                continue
            line = text.count("\n", 0, m.start()) + 1
            name = args[0]
            if name.startswith("$"):
                continue  # the declaring function's own body
            if kind == "add_library" and (len(args) < 2 or args[1] not in ("SHARED", "MODULE")):
                continue  # only a shared object is a program's part; the rest are groupings of libraries
            if kind == "target_link_libraries":
                if name in libs:
                    libs[name].deps += [a for a in args[1:] if a.startswith("vh_") and a != "vh_runtime"]
                    if "vh_runtime" in args[1:]:
                        libs[name].deps.append("vh_rt_process")
                continue
            lib = Library(name, folder, path)
            lib.line = line
            section = None
            for a in args[1:]:
                if a in KEYWORDS:
                    section = a
                    continue
                if kind == "vh_runtime_library":
                    if section == "DEPS":
                        lib.deps.append(dep_target(a))
                    elif section == "FOLDERS":
                        lib.folders.append("runtime/" + a)
                elif section in ("LIBS", "USES"):
                    if a.startswith("vh_"):
                        lib.deps.append("vh_rt_process" if a == "vh_runtime" else a)
                elif a.endswith((".cpp", ".h")) and "$" not in a and "/" not in a:
                    lib.sources.append(f"{folder}/{a}")
                elif "GLOB" in a or a.startswith("${vh_") or a.startswith("${CMAKE_CURRENT"):
                    pass
            if kind == "vh_runtime_library" and not lib.folders:
                lib.folders.append(folder)
            if kind == "vh_library" and not lib.sources:
                lib.folders.append(folder)  # a library over its folder's glob
            libs[name] = lib
            mine.append(lib)
        # A folder whose libraries all name their files: the first one holds the rest (headers
        # without a .cpp of their own).
        if mine and not any(l.folders for l in mine):
            mine[0].folders.append(folder)
    return libs


def scan(src):
    """Every .cpp and .h of src/ (relative to src/) with the project headers it includes."""
    files = {}
    for dirpath, _, names in os.walk(src):
        for name in names:
            if not name.endswith((".cpp", ".h")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            text = open(full, encoding="utf-8", errors="replace").read()
            incs = []
            for m in INCLUDE.finditer(text):
                header = m.group(1)
                if os.path.exists(os.path.join(src, header)):
                    incs.append((text.count("\n", 0, m.start()) + 1, header))
            files[rel] = incs
    return files


def owners(files, libs):
    """The library (or program) of each file: the one naming it, else the one naming the .cpp of
    its stem, else the one holding its folder (the longest folder wins)."""
    named = {}
    for lib in libs.values():
        for s in lib.sources:
            named[s] = lib.name
    out = {}
    for rel in files:
        stem = rel.rsplit(".", 1)[0]
        if rel in named:
            out[rel] = named[rel]
            continue
        if stem + ".cpp" in named:
            out[rel] = named[stem + ".cpp"]
            continue
        best, best_len = None, -1
        for lib in libs.values():
            for folder in lib.folders:
                if (rel.startswith(folder + "/")) and len(folder) > best_len:
                    best, best_len = lib.name, len(folder)
        out[rel] = best
    return out


def cycles(libs):
    """Each knot of the declarations, once, as (library, dependency, cycle): of its edges, the one
    from the library that most others declare (the lowest floor) closes it, and the cycle leads
    from the library through the dependency back to it."""
    def path(a, b):  # the shortest chain of declarations from a to b, or None
        prev, todo = {a: None}, [a]
        while todo:
            n = todo.pop(0)
            if n == b:
                out = []
                while n is not None:
                    out.append(n)
                    n = prev[n]
                return out[::-1]
            for d in sorted(libs[n].deps if n in libs else []):
                if d in libs and d not in prev:
                    prev[d] = n
                    todo.append(d)
        return None

    edges = [(a, b) for a in sorted(libs) for b in libs[a].deps if b in libs and a != b]
    looped = [(a, b, path(b, a)) for a, b in edges]
    looped = [(a, b, p) for a, b, p in looped if p]
    bad, seen = [], set()
    users = Counter(d for l in libs.values() for d in l.deps)
    for a, b, p in sorted(looped, key=lambda x: (-users[x[0]], x[0], x[1])):
        members = frozenset(n for n in libs if path(a, n) and path(n, a))  # the knot it is in
        if members in seen:
            continue
        seen.add(members)
        bad.append((a, b, [a] + p))
    return bad


def closure(libs, name):
    seen, todo = set(), [name]
    while todo:
        n = todo.pop()
        for d in libs[n].deps if n in libs else []:
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def bottom_to_top(libs):
    """The libraries ordered so that each comes after its dependencies (ties by name)."""
    order, done = [], set()

    def place(n, stack=()):
        if n in done or n not in libs or n in stack:
            return
        for d in sorted(libs[n].deps):
            place(d, stack + (n,))
        done.add(n)
        order.append(n)

    for n in sorted(libs, key=lambda n: (len(closure(libs, n)), n)):
        place(n)
    return order


def crossing(files, owner):
    """(file, line, header, from library, to library) for each include of another library's header."""
    out = []
    for rel, incs in sorted(files.items()):
        a = owner.get(rel)
        for line, header in incs:
            b = owner.get(header)
            if a and b and a != b:
                out.append((rel, line, header, a, b))
    return out


def largest_knot(files):
    """The largest strongly connected set of components (a file's stem stands for its .cpp and .h)."""
    stem = lambda p: p.rsplit(".", 1)[0]
    graph = defaultdict(set)
    for rel, incs in files.items():
        graph[stem(rel)]
        for _, header in incs:
            if header in files:
                graph[stem(rel)].add(stem(header))
    # Tarjan's algorithm, iterative (the graph is deep enough to exhaust Python's stack).
    index, low, on_stack, stack, comps, counter = {}, {}, set(), [], [], [0]
    for start in list(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]; counter[0] += 1
        stack.append(start); on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]; counter[0] += 1
                    stack.append(nxt); on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    n = stack.pop(); on_stack.discard(n); comp.append(n)
                    if n == node:
                        break
                comps.append(sorted(comp))
    return len(graph), max(comps, key=len) if comps else []


def archive_symbols(path, nm="nm"):
    """The external symbols an archive defines, and those its members need, with the members."""
    out = subprocess.run([nm, "-g", "-P", path], check=True, capture_output=True, text=True).stdout
    defined, needed, member = set(), defaultdict(set), path
    for line in out.splitlines():
        if line.endswith(":") and " " not in line:
            member = line[:-1]
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            needed[name].add(member)
        elif kind not in ("w", "v"):
            defined.add(name)
    return defined, needed


def link_check(folder, libs, nm="nm"):
    """Each library's needs that only libraries outside its declared closure define, as
    (library, symbol, member, owner)."""
    archives = {}
    for dirpath, _, names in os.walk(folder):
        for n in names:
            if n.startswith("lib") and n.endswith(".a") and n[3:-2] in libs:
                archives.setdefault(n[3:-2], os.path.join(dirpath, n))
    missing = [n for n in libs if n.startswith("vh_rt_") and n not in archives]
    if missing:
        raise SystemExit("error: no archive of " + ", ".join(sorted(missing)) + " under " + folder)
    symbols = {n: archive_symbols(p, nm) for n, p in archives.items()}
    bad = []
    for name in sorted(archives):
        allowed = set(symbols[name][0])
        for d in closure(libs, name):
            if d in symbols:
                allowed |= symbols[d][0]
        for sym, members in sorted(symbols[name][1].items()):
            if sym in allowed:
                continue
            owner = next((o for o in sorted(symbols) if sym in symbols[o][0]), None)
            if owner:
                bad.append((name, sym, sorted(members)[0], owner))
    return bad, len(archives)


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)


def short(name):
    """The name without "vh_rt_" or "vh_", as DEPS spells it."""
    return name[6:] if name.startswith("vh_rt_") else name[3:] if name.startswith("vh_") else name


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--src", default=os.path.join(HERE, "..", "src"))
    ap.add_argument("--check", action="store_true", help="fail on an undeclared include, a cycle or a file in no library")
    ap.add_argument("--graph", action="store_true", help="print each library with its direct dependencies")
    ap.add_argument("--list", action="store_true", help="list each include line crossing libraries and the knot")
    ap.add_argument("--links", metavar="DIR", help="fail when a library's archive under DIR needs a symbol "
                    "that only a library outside its declared dependencies defines")
    ap.add_argument("--nm", default="nm", help="the nm program of --links")
    args = ap.parse_args()
    src = os.path.normpath(args.src)
    libs = read_declarations(src)

    if args.links:
        bad, count = link_check(args.links, libs, args.nm)
        for (name, sym, member, owner), text in zip(bad, demangle([b[1] for b in bad])):
            print(f"error: {name} ({os.path.basename(member)}) needs {text}, defined only in {owner}, "
                  f"which it does not declare")
        if bad:
            return 1
        print(f"layers: links: {count} libraries, each resolved by itself and its declared dependencies")
        return 0

    files = scan(src)
    owner = owners(files, libs)
    cross = crossing(files, owner)
    order = bottom_to_top(libs)

    if args.graph:
        for n in order:
            deps = sorted(libs[n].deps, key=order.index) if all(d in libs for d in libs[n].deps) else libs[n].deps
            print(f"{short(n)}: {' '.join(short(d) for d in deps) if deps else '-'}")
        return 0

    if args.check:
        errors = 0
        for name in sorted(libs):
            lib = libs[name]
            for d in lib.deps:
                if d not in libs:
                    print(f"{os.path.relpath(lib.cmake)}:{lib.line}: error: {name} declares {d}, which is no library")
                    errors += 1
        for name, dep, path in cycles(libs):
            lib = libs[name]
            print(f"{os.path.relpath(lib.cmake)}:{lib.line}: error: {name} declares {dep}, which closes the cycle "
                  + " -> ".join(path))
            errors += 1
        for rel, line, header, a, b in cross:
            if b not in libs[a].deps:
                print(f"src/{rel}:{line}: error: {a} includes {header} of {b}, which it does not declare")
                errors += 1
        for rel in sorted(f for f in files if owner[f] is None):
            print(f"src/{rel}: error: in no library (its folder's CMakeLists.txt declares none)")
            errors += 1
        if errors:
            return 1
        pairs = sum(len(l.deps) for l in libs.values())
        print(f"layers: {len(libs)} libraries and programs, {pairs} declared pairs, "
              f"{len(cross)} include lines across them, all declared, no cycle")
        return 0

    print("libraries and programs, bottom to top:")
    held = Counter(n for n in owner.values() if n)
    for n in order:
        where = " ".join(libs[n].folders + [s for s in libs[n].sources if not any(
            s.startswith(f + "/") for f in libs[n].folders)])
        print(f"  {n}: {len(libs[n].deps)} deps, {held[n]} files in {where}")
    pairs = {(a, b) for *_, a, b in cross}
    declared = sum(len(l.deps) for l in libs.values())
    print(f"declared pairs: {declared}, used by include lines: {len(pairs)}")
    print(f"include lines across libraries: {len(cross)}")
    for (a, b), n in sorted(Counter((a, b) for *_, a, b in cross).items()):
        print(f"  {a} -> {b}: {n}")
    unused = sorted((n, d) for n, l in libs.items() for d in l.deps if (n, d) not in pairs)
    for n, d in unused:
        print(f"  declared, no include line: {n} -> {d}")
    count, knot = largest_knot(files)
    print(f"components: {count}, largest knot: {len(knot)}")
    if args.list:
        for rel, line, header, a, b in cross:
            print(f"  src/{rel}:{line} -> {header} ({a} -> {b})")
        for comp in knot:
            print(f"  knot: {comp}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
