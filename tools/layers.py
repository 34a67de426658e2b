#!/usr/bin/env python3
"""The runtime's layers: which folder belongs to which library, and which include lines cross them.

The layer order below is the one place it is written: src/runtime/CMakeLists.txt reads it
(`--cmake`) to build one static library per layer, each linking only the layers under it, and the
suite runs `--check`, which fails when a file includes a header of a layer above its own, and
`--links DIR`, which fails when a library's archive in DIR needs a symbol that only a library above
it defines (so each library links with the ones below it alone).

Without options the script prints a report: the include lines of src/runtime/ that point up the
layers (per pair of layers), the lines by which core/ reaches a library folder, and the largest
knot of components (a .cpp with its .h; the strongly connected components of the include graph).
"""
import argparse
import os
import re
import subprocess
import sys
from collections import Counter, defaultdict

# Bottom to top: each library of the runtime with the groups it holds, bottom to top, and each
# group with the paths of src/runtime/ it holds (a folder holds its subfolders and files unless a
# longer path names them for another group). A file may include headers of its own group and of
# any group below it, never above; each library links only the libraries below it.
LIBRARIES = [
    ("vh_rt_core", [("core", ["core", "alloc", "abi", "guestcode"])]),
    ("vh_rt_objc", [("objc", ["objc"])]),
    ("vh_rt_libc", [("libc", ["libc"])]),
    ("vh_rt_cxx", [("cxx", ["cxx"])]),
    ("vh_rt_foundation", [("foundation", ["foundation"])]),
    ("vh_rt_cf", [("cf", ["cf"])]),
    ("vh_rt_cg", [("cg", ["cg"])]),
    ("vh_rt_audio", [("audio", ["audio"])]),
    ("vh_rt_uikit", [("uikit", ["uikit"])]),
    ("vh_rt_gles", [("gles", ["gles"])]),
    ("vh_rt_xml", [("xml", ["xml"])]),
    ("vh_rt_data", [("data", ["data"])]),
    ("vh_rt_media", [("media", ["media"])]),
    ("vh_rt_offline", [("offline", ["offline"])]),
    ("vh_rt_process", [("process", ["process"])]),
]

# The include lines that still point up between groups of one library: the cycles left to break
# before that library can be split further. The check allows these and no other; a line between
# two libraries is never allowed.
KNOWN_UPWARD = {
}

# One entry per group, bottom to top: (group, its folders, the index of its library).
LAYERS = [(g, folders, li) for li, (_, groups) in enumerate(LIBRARIES) for g, folders in groups]

INCLUDE = re.compile(r'^\s*#\s*include\s+"runtime/([^"]+)"', re.M)


def layer_of(path, layers=LAYERS):
    """The index of the group holding `path` (relative to src/runtime/) in `layers`, or None."""
    best, best_len = None, -1
    for i, (_, folders, *_) in enumerate(layers):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = i, len(folder)
    return best


def scan(root):
    """Every source file of the runtime with the runtime headers it includes (line numbers kept)."""
    files = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".cpp", ".h")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            incs = []
            for m in INCLUDE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                incs.append((line, m.group(1)))
            files[rel] = incs
    return files


def upward(files, layers=LAYERS):
    """(file, line, header, from group, to group) for each include of a higher group's header."""
    out = []
    for rel, incs in sorted(files.items()):
        lo = layer_of(rel, layers)
        for line, header in incs:
            hi = layer_of(header, layers)
            if lo is not None and hi is not None and hi > lo:
                out.append((rel, line, header, lo, hi))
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


def link_check(folder, nm="nm"):
    """Each library's needs that only a library above it defines, as (library, symbol, member, owner)."""
    libs = [(name, os.path.join(folder, f"lib{name}.a")) for name, _ in LIBRARIES]
    missing = [path for _, path in libs if not os.path.exists(path)]
    if missing:
        raise SystemExit("error: no archive " + ", ".join(missing))
    symbols = [archive_symbols(path, nm) for _, path in libs]
    bad = []
    below = set()
    for i, (name, _) in enumerate(libs):
        defined, needed = symbols[i]
        below |= defined
        for sym, members in sorted(needed.items()):
            if sym in below:
                continue
            owner = next((libs[j][0] for j in range(i + 1, len(libs)) if sym in symbols[j][0]), None)
            if owner:
                bad.append((name, sym, sorted(members)[0], owner))
    return bad


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "runtime"))
    ap.add_argument("--check", action="store_true", help="fail when a file includes a higher group's header")
    ap.add_argument("--cmake", action="store_true", help="print each library and its sources for CMake")
    ap.add_argument("--list", action="store_true", help="list each upward include line and the knot")
    ap.add_argument("--links", metavar="DIR", help="fail when a library's archive in DIR needs a symbol "
                    "that only a library above it defines")
    ap.add_argument("--nm", default="nm", help="the nm program of --links")
    args = ap.parse_args()

    if args.links:
        bad = link_check(args.links, args.nm)
        for (name, sym, member, owner), text in zip(bad, demangle([b[1] for b in bad])):
            print(f"error: {name} ({os.path.basename(member)}) needs {text}, defined only above it in {owner}")
        if bad:
            return 1
        print(f"layers: links: {len(LIBRARIES)} libraries, each resolved by itself and the ones below")
        return 0

    if args.cmake:
        # One line per library, bottom to top: its name, then its .cpp files (relative to root),
        # as "name:a.cpp,b.cpp", for src/runtime/CMakeLists.txt.
        files = scan(args.root)
        for li, (name, _) in enumerate(LIBRARIES):
            own = sorted(f for f in files if f.endswith(".cpp") and layer_of(f) is not None
                         and LAYERS[layer_of(f)][2] == li)
            print(name + ":" + ",".join(own))
        return 0

    files = scan(args.root)
    ups = upward(files)
    lib = lambda i: LIBRARIES[LAYERS[i][2]][0]
    if args.check:
        bad = [u for u in ups if lib(u[3]) != lib(u[4]) or (u[0], u[2]) not in KNOWN_UPWARD]
        for rel, line, header, lo, hi in bad:
            print(f"src/runtime/{rel}:{line}: error: {LAYERS[lo][0]} ({lib(lo)}) includes runtime/{header}"
                  f" of {LAYERS[hi][0]} ({lib(hi)}), a layer above it")
        unplaced = sorted(f for f in files if layer_of(f) is None)
        for rel in unplaced:
            print(f"src/runtime/{rel}: error: in no layer (name its folder in tools/layers.py)")
        if bad or unplaced:
            return 1
        print(f"layers: {len(LIBRARIES)} libraries, {len(LAYERS)} groups; "
              f"{len(ups)} known include lines up inside a library, none other")
        return 0

    print("libraries, bottom to top: " + " < ".join(
        f"{name} ({' < '.join(g for g, _ in groups)})" for name, groups in LIBRARIES))
    print(f"upward include lines: {len(ups)}, of them between libraries: {sum(lib(lo) != lib(hi) for *_, lo, hi in ups)}")
    for (lo, hi), n in sorted(Counter((lo, hi) for *_, lo, hi in ups).items()):
        print(f"  {LAYERS[lo][0]} -> {LAYERS[hi][0]}: {n}")
    libs = ("libc/", "cxx/", "foundation/", "cf/", "cg/", "audio/", "uikit/", "gles/", "xml/", "data/", "media/",
            "offline/")
    core_up = [(r, l, h) for r, incs in files.items() if r.startswith("core/")
               for l, h in incs if h.startswith(libs)]
    print(f"core/ lines including a header of a library above it: {len(core_up)}")
    count, knot = largest_knot(files)
    print(f"components: {count}, largest knot: {len(knot)}")
    if args.list:
        for rel, line, header, lo, hi in ups:
            print(f"  up: src/runtime/{rel}:{line} -> runtime/{header}")
        for rel, line, header in sorted(core_up):
            print(f"  core: src/runtime/{rel}:{line} -> runtime/{header}")
        for comp in knot:
            print(f"  knot: {comp}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
