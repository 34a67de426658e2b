#!/usr/bin/env python3
"""Runs a command and compares its output and exit status with an expected file.

    guest_test.py --expect FILE [--disk-audio PEAK] [--xvfb] [--work DIR] [--seed REL=TEXT ...]
                  [--drive PROGRAM SCRIPT] [--bus STUB] -- COMMAND ARG...

The expected file holds sections, each opened by a header line:

    --- stdout              the lines the program writes to standard output, exactly
    --- stderr              the lines of standard error, exactly
    --- stderr contains     lines that must each occur in standard error, in this order
    --- file REL            lines that must each occur, in this order, in the file REL of the work
                            folder once the program has ended (no lines: the file must exist)
    --- status N            the exit status (no body)
    --- screenshot          lines "x y r g b a": pixels (from the top-left corner) of the PNG that
                            the command's --screenshot option names, each channel within 2

Lines before the first header and lines starting with "#" before it are comments. A missing
stdout or stderr section means that stream must be empty; a missing status means 0. Output is
compared line by line, so a missing final newline does not matter.

With --disk-audio the sound goes to SDL's disk driver instead of the dummy one, and the file it
wrote (32-bit float samples) must hold a sound whose peak lies within 0.02 of PEAK.

The program never sees the machine's display: without --xvfb it has none, with it a private Xvfb
server of its own (with Mesa's software GL). --work names the work folder, emptied before the run; each --seed writes TEXT
(with \\n for a line end) to REL inside it first. --drive runs PROGRAM SCRIPT in the work folder
beside the command (a driver of the window, see tests/guest/uikit/xdrive.cpp); its failure fails
the test. --bus gives the program a private session message bus on which STUB (see
tests/guest/uikit/notify_stub.cpp) serves desktop notifications, logging them to
notifications.log in the work folder.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile


def parse_expect(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    sections = {}
    current = None
    for line in lines:
        if line.startswith("--- "):
            head = line[4:].strip()
            if head.startswith("status"):
                try:
                    sections["status"] = int(head.split()[1])
                except (IndexError, ValueError):
                    raise SystemExit("%s: bad status line: %s" % (path, line))
                current = None
                continue
            if head.startswith("file "):
                current = sections.setdefault("files", {}).setdefault(head[5:].strip(), [])
                continue
            if head not in ("stdout", "stderr", "stderr contains", "screenshot"):
                raise SystemExit("%s: unknown section: %s" % (path, line))
            current = sections.setdefault(head, [])
            continue
        if current is not None:
            current.append(line)
    return sections


def diff(name, want, got):
    out = ["%s differs:" % name]
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "<missing>"
        g = got[i] if i < len(got) else "<missing>"
        mark = "  " if w == g else "! "
        out.append("%sline %d: expected %r" % (mark, i + 1, w))
        if w != g:
            out.append("  %s     got      %r" % (" " * len(str(i + 1)), g))
    return "\n".join(out)


def disk_audio_failure(path, peak):
    """The failure text when the disk driver's file lacks the expected sound, else None."""
    with open(path, "rb") as f:
        data = f.read()
    samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    loud = [abs(x) for x in samples if abs(x) > 0.01]
    got = max(loud, default=0.0)
    if abs(got - peak) > 0.02 or len(loud) < 1000:
        return "disk audio: peak %.3f over %d loud samples, expected a peak of %.3f" % (got, len(loud), peak)
    return None


def start_xvfb():
    """A private X server; returns (process, display name)."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as f:
        while True:
            c = f.read(1)
            if not c or c == b"\n":
                break
            number += c
    if not number:
        proc.kill()
        raise SystemExit("Xvfb did not start (is the xvfb package installed?)")
    return proc, ":" + number.decode()


def start_bus(stub, log):
    """A private session bus with the notification stub on it; (processes, bus address)."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = daemon.stdout.readline().decode().strip()
    if not address:
        daemon.kill()
        raise SystemExit("dbus-daemon did not start")
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    server = subprocess.Popen([stub, log], env=env, stdout=subprocess.PIPE)
    if server.stdout.readline().strip() != b"ready":
        server.kill()
        daemon.kill()
        raise SystemExit("the notification stub did not start")
    return [server, daemon], address


def file_failures(work, files):
    failures = []
    for rel, needles in files.items():
        path = os.path.join(work or ".", rel)
        try:
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", "replace").splitlines()
        except OSError:
            failures.append("file %s is missing" % rel)
            continue
        pos = 0
        for needle in needles:
            while pos < len(text) and needle not in text[pos]:
                pos += 1
            if pos == len(text):
                failures.append("file %s lacks (in order): %r" % (rel, needle))
                break
            pos += 1
    return failures


def read_png_rgba(path):
    """The RGBA pixels of an 8-bit RGBA PNG as rows of bytes, top row first."""
    import zlib
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 255
            elif kind == 2:
                cur[i] = (cur[i] + b) & 255
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(cur))
        prev = cur
    return width, height, rows


def screenshot_failures(command, lines):
    """Compares the pixels named by lines with the screenshot the command wrote."""
    if "--screenshot" not in command:
        return ["a screenshot section needs the --screenshot option"]
    path = command[command.index("--screenshot") + 1]
    try:
        width, height, rows = read_png_rgba(path)
    except (OSError, ValueError) as e:
        return ["screenshot %s: %s" % (path, e)]
    failures = []
    for line in lines:
        if not line.strip():
            continue
        x, y, *want = [int(v) for v in line.split()]
        if not (0 <= x < width and 0 <= y < height):
            failures.append("screenshot pixel %d %d outside %d x %d" % (x, y, width, height))
            continue
        got = list(rows[y][x * 4:x * 4 + 4])
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            failures.append("screenshot pixel %d %d: expected %s, got %s" % (x, y, want, got))
    return failures


def main(argv):
    disk_peak = None
    xvfb = False
    work = None
    seeds = []
    drive = None
    bus_stub = None
    expect = None
    i = 0
    while i < len(argv) and argv[i] != "--":
        opt = argv[i]
        if opt == "--expect" and i + 1 < len(argv):
            expect = argv[i + 1]
            i += 2
        elif opt == "--disk-audio" and i + 1 < len(argv):
            disk_peak = float(argv[i + 1])
            i += 2
        elif opt == "--xvfb":
            xvfb = True
            i += 1
        elif opt == "--work" and i + 1 < len(argv):
            work = argv[i + 1]
            i += 2
        elif opt == "--seed" and i + 1 < len(argv):
            seeds.append(argv[i + 1])
            i += 2
        elif opt == "--bus" and i + 1 < len(argv):
            bus_stub = argv[i + 1]
            i += 2
        elif opt == "--drive" and i + 2 < len(argv):
            drive = (argv[i + 1], argv[i + 2])
            i += 3
        else:
            break
    if expect is None or i >= len(argv) or argv[i] != "--" or i + 1 >= len(argv):
        print("usage: guest_test.py --expect FILE [--disk-audio PEAK] [--xvfb] [--work DIR] [--seed REL=TEXT] "
              "[--drive PROGRAM SCRIPT] [--bus STUB] -- COMMAND ARG...", file=sys.stderr)
        return 2
    command = argv[i + 1:]
    want = parse_expect(expect)
    if work:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        for seed in seeds:
            rel, _, text = seed.partition("=")
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("\\n", "\n"))
    # Sound goes to SDL's dummy driver: no test plays through the machine's speaker.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    bus = []
    if bus_stub:
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(bus_stub, os.path.join(work or ".", "notifications.log"))
    server = None
    if xvfb:
        server, env["DISPLAY"] = start_xvfb()
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    disk_file = None
    if disk_peak is not None:
        fd, disk_file = tempfile.mkstemp(prefix="vh_disk_audio_", suffix=".raw")
        os.close(fd)
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=disk_file)
    failures = []
    try:
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        if drive:
            # The driver's waits end by themselves; when it fails the program will not end either.
            driver = subprocess.run([drive[0], drive[1]], cwd=work or None, env=env, stderr=subprocess.PIPE)
            if driver.returncode != 0:
                failures.append("the window driver failed: " + driver.stderr.decode("utf-8", "replace").strip())
                proc.kill()
        try:
            stdout, stderr = proc.communicate(timeout=100)
        except subprocess.TimeoutExpired:
            proc.kill()
            stdout, stderr = proc.communicate()
            failures.append("the program did not end within 100 s")
        if disk_file:
            disk_failure = disk_audio_failure(disk_file, disk_peak)
            if disk_failure:
                failures.append(disk_failure)
    finally:
        if disk_file:
            os.unlink(disk_file)
        if server:
            server.terminate()
            server.wait()
        for p in bus:
            p.terminate()
            p.wait()
    out = stdout.decode("utf-8", "replace").splitlines()
    err = stderr.decode("utf-8", "replace").splitlines()
    if out != want.get("stdout", []):
        failures.append(diff("standard output", want.get("stdout", []), out))
    if "stderr contains" in want:
        pos = 0
        for needle in want["stderr contains"]:
            while pos < len(err) and needle not in err[pos]:
                pos += 1
            if pos == len(err):
                failures.append("standard error lacks (in order): %r" % needle)
                break
            pos += 1
    elif err != want.get("stderr", []):
        failures.append(diff("standard error", want.get("stderr", []), err))
    if "screenshot" in want:
        failures += screenshot_failures(argv[3:], want["screenshot"])
    status = want.get("status", 0)
    if proc.returncode != status:
        failures.append("exit status %d, expected %d" % (proc.returncode, status))
    failures += file_failures(work, want.get("files", {}))
    if failures:
        print("\n".join(failures))
        print("--- full standard output\n" + "\n".join(out))
        print("--- full standard error\n" + "\n".join(err))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
