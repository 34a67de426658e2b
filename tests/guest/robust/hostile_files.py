#!/usr/bin/env python3
"""Makes hostile app files at test time and checks that `vornhaven info` refuses each within
seconds, with status 1 and its "error: " line, and leaves no half-unpacked app behind.

    hostile_files.py VORNHAVEN SCRATCH

Nothing big is written: the large files are sparse, and the archives claim sizes their data
does not have (the sizes are refused before any data is read).
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib

INFO = (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
        b"<key>CFBundleExecutable</key><string>Game</string>"
        b"<key>CFBundleIdentifier</key><string>test.hostile</string></dict></plist>\n")


def write_zip(path, entries):
    """entries: (name, method, declared size, data bytes or a hole length as int)."""
    central = b""
    with open(path, "wb") as f:
        for name, method, size, data in entries:
            offset = f.tell()
            name_b = name.encode()
            length = data if isinstance(data, int) else len(data)
            crc = 0 if isinstance(data, int) else zlib.crc32(data)
            f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, length, size, len(name_b), 0))
            f.write(name_b)
            if isinstance(data, int):
                f.seek(data, os.SEEK_CUR)  # a hole: the file stays sparse
            else:
                f.write(data)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, length, size,
                                   len(name_b), 0, 0, 0, 0, 0, offset) + name_b
        start = f.tell()
        f.write(central)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0))


def app_folder(root, name, info=INFO):
    folder = os.path.join(root, name + ".app")
    os.makedirs(folder)
    if info is not None:
        with open(os.path.join(folder, "Info.plist"), "wb") as f:
            f.write(info)
    return folder


def main():
    vornhaven, scratch = sys.argv[1:3]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    work = os.path.join(scratch, "work")
    cases = []

    # An Info.plist that is a FIFO nobody writes to: opened, it would wait for ever.
    fifo = app_folder(scratch, "Fifo", info=None)
    os.mkfifo(os.path.join(fifo, "Info.plist"))
    cases.append(("fifo Info.plist", fifo, "Info.plist: not a regular file", None))

    # A sparse Info.plist of 2 GiB: refused by its size, never read.
    sparse = app_folder(scratch, "Sparse", info=None)
    with open(os.path.join(sparse, "Info.plist"), "wb") as f:
        f.truncate(2 << 30)
    cases.append(("sparse Info.plist", sparse, "Info.plist: larger than 67108864 bytes", None))

    # An executable that is a FIFO.
    exe_fifo = app_folder(scratch, "ExeFifo")
    os.mkfifo(os.path.join(exe_fifo, "Game"))
    cases.append(("fifo executable", exe_fifo, "executable missing: ", None))

    # One entry that claims more than 1000 times its compressed size.
    ratio = os.path.join(scratch, "Ratio.ipa")
    write_zip(ratio, [("Payload/Game.app/Info.plist", 0, len(INFO), INFO),
                      ("Payload/Game.app/Game", 8, 1 << 29, 4096)])
    cases.append(("entry ratio", ratio, "io: Payload/Game.app/Game: unpacks to 536870912 bytes from 4096", "Ratio"))

    # One entry beyond 1 GiB, at a modest ratio.
    big = os.path.join(scratch, "Big.ipa")
    write_zip(big, [("Payload/Game.app/Info.plist", 0, len(INFO), INFO),
                    ("Payload/Game.app/Game", 8, (1 << 30) + 1, 8 << 20)])
    cases.append(("entry size", big, "io: Payload/Game.app/Game: unpacks to 1073741825 bytes", "Big"))

    # Five entries of 1 GiB each: more than 4 GiB together.
    total = os.path.join(scratch, "Total.ipa")
    write_zip(total, [("Payload/Game.app/Info.plist", 0, len(INFO), INFO)] +
              [(f"Payload/Game.app/part{i}", 8, 1 << 30, 2 << 20) for i in range(5)])
    cases.append(("archive size", total, "io: the archive unpacks to more than 4294967296 bytes", "Total"))

    failures = 0
    for label, path, text, stem in cases:
        try:
            run = subprocess.run([vornhaven, "info", path, "--work", work], capture_output=True, text=True,
                                 errors="replace", timeout=60)
        except subprocess.TimeoutExpired:
            print(f"{label}: did not end within 60 s")
            failures += 1
            continue
        lines = run.stderr.splitlines()
        problems = []
        if run.returncode != 1:
            problems.append(f"status {run.returncode}, expected 1")
        if not lines or not lines[0].startswith("error: ") or text not in lines[0]:
            problems.append(f"stderr {lines[:1]!r}, expected an error line with {text!r}")
        if stem:
            left = [n for n in os.listdir(work) if n == stem or n.startswith("." + stem + ".")] if os.path.isdir(work) else []
            if left:
                problems.append(f"left behind in the work folder: {left}")
        if problems:
            failures += 1
            print(f"{label}: " + "; ".join(problems))
        else:
            print(f"{label}: ok")
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
