#!/usr/bin/env python3
"""Runs a command and compares its output and exit status with an expected file.

    guest_test.py --expect FILE [--disk-audio PEAK] [--xvfb] [--screen WxH] [--work DIR] [--seed REL=TEXT ...]
                  [--drive PROGRAM SCRIPT] [--bus STUB] [--pixels FILE] [--env NAME=VALUE ...]
                  -- COMMAND ARG...

The expected file holds sections, each opened by a header line:

    --- stdout              the lines the program writes to standard output, exactly
    --- stderr              the lines of standard error, exactly
    --- stderr contains     lines that must each occur in standard error, in this order
    --- file REL            lines that must each occur, in this order, in the file REL of the work
                            folder once the program has ended (no lines: the file must exist)
    --- status N            the exit status (no body)
    --- peak memory N MB    the program's peak resident memory (the system's count for the ended
                            process, ru_maxrss) stays at most N MB (no body)
    --- stats               the "[stats]" blocks of standard error (a run with --stats): a line
                            "blocks N" wants N of them; "fps within P%" wants each block's fps
                            within P per cent of its frames since the block before (or the start)
                            over the seconds since then; "composed at most N" wants the last block
                            to count N composed frames or fewer. Standard error is then checked only by a
                            "stderr contains" section, if there is one.

Lines before the first header and lines starting with "#" before it are comments. A missing
stdout or stderr section means that stream must be empty; a missing status means 0. Output is
compared line by line, so a missing final newline does not matter.

With --disk-audio the sound goes to SDL's disk driver instead of the dummy one, and the file it
wrote (32-bit float samples) must hold a sound whose peak lies within 0.02 of PEAK.

The program never sees the machine's display: without --xvfb it has none, with it a private Xvfb
server of its own (with Mesa's software GL), whose screen is 1280 x 1024 pixels unless --screen
gives another size. --work names the work folder, emptied before the run; each --seed writes TEXT
(with \\n for a line end) to REL inside it first. --drive runs PROGRAM SCRIPT in the work folder
beside the command (a driver of the window, see tests/guest/uikit/xdrive.cpp); its failure fails
the test. --bus gives the program a private session message bus on which STUB (see
tests/guest/uikit/notify_stub.cpp) serves desktop notifications, logging them to
notifications.log in the work folder.

Each --env sets a variable of the command's environment (the plain pass of the suite sets
VORNHAVEN_PLAIN_ENGINE=1 this way).

With --pixels the command gets "--screenshot PATH" appended (screenshot.png in the work folder,
if there is one) and the PNG it writes is checked against the pixels file, whose lines (after "#"
comments) are:

    size W H                the picture is W x H pixels
    X Y R G B               the pixel at column X, row Y (row 0 at the top) has these channels,
                            each within 1
    none                    no picture is written

Every pixel of the picture must be opaque (alpha 255).
"""

# Only what every run needs is imported here: a test starts this tool once, and the subprocess
# module alone (with the locale, enum and regular-expression modules it brings) took about 35 ms
# of the tool's 70 ms start. The rest is imported where a rarer option needs it.
import os
import resource
import select
import sys

# The signal module's constants come with the enum module, another 9 ms: Linux's number for
# SIGKILL is fixed.
SIGKILL = 9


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
            if head.startswith("peak memory"):
                try:
                    sections["peak memory"] = int(head.split()[2])
                except (IndexError, ValueError):
                    raise SystemExit("%s: bad peak memory line: %s" % (path, line))
                current = None
                continue
            if head.startswith("file ") and head.endswith(" lacks"):
                current = sections.setdefault("files_lack", {}).setdefault(head[5:-6].strip(), [])
                continue
            if head.startswith("file "):
                current = sections.setdefault("files", {}).setdefault(head[5:].strip(), [])
                continue
            if head not in ("stdout", "stderr", "stderr contains", "stats"):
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
    import struct
    with open(path, "rb") as f:
        data = f.read()
    samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
    loud = [abs(x) for x in samples if abs(x) > 0.01]
    got = max(loud, default=0.0)
    if abs(got - peak) > 0.02 or len(loud) < 1000:
        return "disk audio: peak %.3f over %d loud samples, expected a peak of %.3f" % (got, len(loud), peak)
    return None


def start_xvfb(screen="1280x1024"):
    """A private X server; returns (process, display name). Two servers starting at once may pick
    the same display number, and the loser ends without one: only the start is tried again."""
    for _ in range(4):
        started = try_start_xvfb(screen)
        if started:
            return started
    raise SystemExit("Xvfb did not start (is the xvfb package installed?)")


def try_start_xvfb(screen):
    """A private X server that reported its display (it then accepts clients), or None. A server
    that reports nothing for 20 s (a start stuck on a loaded machine) is ended and counts
    as a failed start."""
    import subprocess
    read_fd, write_fd = os.pipe()
    # Without GLX: the programs draw through EGL, which renders in the client, and the server's
    # GLX would load the software renderer into the server at each start for nothing.
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                             "-noreset", "-extension", "GLX"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb", buffering=0) as f:
        while True:
            ready, _, _ = select.select([f], [], [], 20)
            if not ready:
                number = b""
                break
            c = f.read(1)
            if not c or c == b"\n":
                break
            number += c
    if not number:
        end_process(proc)
        return None
    return proc, ":" + number.decode()


def end_process(proc):
    """Ends a helper process: asked first, then killed if it does not end within ten seconds."""
    import subprocess
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_bus(stub, log):
    """A private session bus with the notification stub on it; (processes, bus address)."""
    import subprocess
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


def file_failures(work, files, lacking=None):
    """What the files in the work folder get wrong: each must hold its needles in order (a needle
    may follow the previous one on the same line), and none of the needles it must lack."""
    failures = []
    def read(rel):
        try:
            with open(os.path.join(work or ".", rel), "rb") as f:
                return f.read().decode("utf-8", "replace").splitlines()
        except OSError:
            failures.append("file %s is missing" % rel)
            return None
    for rel, needles in files.items():
        text = read(rel)
        if text is None:
            continue
        pos, col = 0, 0
        for needle in needles:
            while pos < len(text) and needle not in text[pos][col:]:
                pos, col = pos + 1, 0
            if pos == len(text):
                failures.append("file %s lacks (in order): %r" % (rel, needle))
                break
            col = text[pos].index(needle, col) + len(needle)
    for rel, needles in (lacking or {}).items():
        text = read(rel)
        for needle in needles if text is not None else []:
            if any(needle in line for line in text):
                failures.append("file %s holds %r" % (rel, needle))
    return failures


def read_png(path):
    """(width, height, RGBA rows top-down as bytes) of an 8-bit RGBA PNG."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError("PNG is not 8-bit RGBA (depth %d, colour type %d)" % (depth, colour))
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 0:
            # An unfiltered row (every row the emulator's own writer makes) is its bytes as they
            # stand: the byte loop below would leave each as it is, at a second a picture.
            rows.append(bytes(line))
            prev = line
            continue
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, b"".join(rows)


def pixel_failures(pixels_path, shot):
    """What the screenshot at `shot` gets wrong against the pixels file."""
    import zlib
    with open(pixels_path, encoding="utf-8") as f:
        lines = [l.split("#")[0].split() for l in f.read().splitlines()]
    lines = [l for l in lines if l]
    if ["none"] in lines:
        return ["a screenshot was written, none expected"] if os.path.exists(shot) else []
    if not os.path.exists(shot):
        return ["no screenshot was written"]
    try:
        width, height, rgba = read_png(shot)
    except (ValueError, zlib.error) as e:
        return ["screenshot: %s" % e]
    failures = []
    if rgba[3::4].strip(b"\xff"):
        failures.append("screenshot: a pixel is not opaque")
    for l in lines:
        if l[0] == "size":
            if (width, height) != (int(l[1]), int(l[2])):
                failures.append("screenshot size %dx%d, expected %sx%s" % (width, height, l[1], l[2]))
            continue
        x, y, want = int(l[0]), int(l[1]), [int(v) for v in l[2:5]]
        if not (0 <= x < width and 0 <= y < height):
            failures.append("pixel (%d, %d) lies outside the %dx%d screenshot" % (x, y, width, height))
            continue
        got = list(rgba[(y * width + x) * 4:(y * width + x) * 4 + 3])
        if any(abs(g - w) > 1 for g, w in zip(got, want)):
            failures.append("pixel (%d, %d) is %s, expected %s" % (x, y, got, want))
    return failures


def stats_failures(err, rules):
    import re
    blocks = []
    for line in err:
        m = re.match(r"\[stats\] t=([0-9.]+)s .* frames=([0-9]+) fps=([0-9.]+) composed=([0-9]+)", line)
        if m:
            blocks.append((float(m.group(1)), int(m.group(2)), float(m.group(3)), int(m.group(4))))
    failures = []
    for rule in rules:
        rule = rule.strip()
        m = re.fullmatch(r"blocks ([0-9]+)", rule)
        if m:
            if len(blocks) != int(m.group(1)):
                failures.append("%d statistics blocks, expected %s" % (len(blocks), m.group(1)))
            continue
        m = re.fullmatch(r"fps within ([0-9.]+)%", rule)
        if m:
            t0, f0 = 0.0, 0
            for t, frames, fps, _ in blocks:
                want = (frames - f0) / (t - t0) if t > t0 else 0.0
                if abs(fps - want) > want * float(m.group(1)) / 100:
                    failures.append("block at %.1f s: fps %.1f, but %d frames in %.1f s are %.1f a second"
                                    % (t, fps, frames - f0, t - t0, want))
                t0, f0 = t, frames
            continue
        m = re.fullmatch(r"composed at most ([0-9]+)", rule)
        if m:
            if not blocks or blocks[-1][3] > int(m.group(1)):
                failures.append("composed frames in the last block: %s, expected at most %s"
                                % (blocks[-1][3] if blocks else "no block", m.group(1)))
            continue
        if rule and not rule.startswith("#"):
            raise SystemExit("unknown stats rule: %s" % rule)
    return failures


def spawn(command, env):
    """Starts command with its standard output and error on pipes: (pid, [output fd, error fd])."""
    out_r, out_w = os.pipe()
    err_r, err_w = os.pipe()
    try:
        pid = os.posix_spawnp(command[0], command, env, file_actions=[
            (os.POSIX_SPAWN_DUP2, out_w, 1), (os.POSIX_SPAWN_DUP2, err_w, 2)])
    except OSError:
        for fd in (out_r, out_w, err_r, err_w):
            os.close(fd)
        raise
    os.close(out_w)
    os.close(err_w)
    return pid, [out_r, err_r]


def collect(pid, fds, timeout):
    """Reads both pipes to their end and waits for the process: (its exit status as a return code,
    its output, its error, whether it was killed for outliving timeout seconds)."""
    import time
    chunks = {fd: [] for fd in fds}
    poller = select.poll()
    for fd in fds:
        poller.register(fd, select.POLLIN)
    open_fds = set(fds)
    deadline = time.monotonic() + timeout
    killed = False
    while open_fds:
        left = deadline - time.monotonic()
        if left <= 0 and not killed:
            os.kill(pid, SIGKILL)
            killed = True
        for fd, _ in poller.poll(None if killed else max(left, 0) * 1000):
            data = os.read(fd, 65536)
            if data:
                chunks[fd].append(data)
            else:
                poller.unregister(fd)
                open_fds.discard(fd)
                os.close(fd)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), b"".join(chunks[fds[0]]), b"".join(chunks[fds[1]]), killed


def main(argv):
    disk_peak = None
    xvfb = False
    screen = "1280x1024"
    work = None
    seeds = []
    drive = None
    bus_stub = None
    pixels = None
    expect = None
    extra_env = {}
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
        elif opt == "--screen" and i + 1 < len(argv):
            screen = argv[i + 1]
            i += 2
        elif opt == "--work" and i + 1 < len(argv):
            work = argv[i + 1]
            i += 2
        elif opt == "--seed" and i + 1 < len(argv):
            seeds.append(argv[i + 1])
            i += 2
        elif opt == "--bus" and i + 1 < len(argv):
            bus_stub = argv[i + 1]
            i += 2
        elif opt == "--pixels" and i + 1 < len(argv):
            pixels = argv[i + 1]
            i += 2
        elif opt == "--env" and i + 1 < len(argv) and "=" in argv[i + 1]:
            key, _, value = argv[i + 1].partition("=")
            extra_env[key] = value
            i += 2
        elif opt == "--drive" and i + 2 < len(argv):
            drive = (argv[i + 1], argv[i + 2])
            i += 3
        else:
            break
    if expect is None or i >= len(argv) or argv[i] != "--" or i + 1 >= len(argv):
        print("usage: guest_test.py --expect FILE [--disk-audio PEAK] [--xvfb] [--screen WxH] [--work DIR] [--seed REL=TEXT] "
              "[--drive PROGRAM SCRIPT] [--bus STUB] [--pixels FILE] [--env NAME=VALUE] -- COMMAND ARG...",
              file=sys.stderr)
        return 2
    command = argv[i + 1:]
    shot_dir = None
    want = parse_expect(expect)
    if work:
        import shutil
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    if pixels:
        # In the work folder, the driver can wait for the picture (its step "exists screenshot.png").
        if not work:
            import tempfile
            shot_dir = tempfile.mkdtemp(prefix="vh_screenshot_")
        shot = os.path.join(work or shot_dir, "screenshot.png")
        command += ["--screenshot", shot]
    if work:
        for seed in seeds:
            rel, _, text = seed.partition("=")
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("\\n", "\n"))
    # Sound goes to SDL's dummy driver: no test plays through the machine's speaker.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.update(extra_env)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    bus = []
    if bus_stub:
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(bus_stub, os.path.join(work or ".", "notifications.log"))
    server = None
    if xvfb:
        server, env["DISPLAY"] = start_xvfb(screen)
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    disk_file = None
    if disk_peak is not None:
        import tempfile
        fd, disk_file = tempfile.mkstemp(prefix="vh_disk_audio_", suffix=".raw")
        os.close(fd)
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=disk_file)
    failures = []
    try:
        pid, pipes = spawn(command, env)
        if drive:
            import subprocess
            # The driver's waits end by themselves; when it fails the program will not end either.
            driver = subprocess.run([drive[0], drive[1]], cwd=work or None, env=env, stderr=subprocess.PIPE)
            if driver.returncode != 0:
                failures.append("the window driver failed: " + driver.stderr.decode("utf-8", "replace").strip())
                os.kill(pid, SIGKILL)
        returncode, stdout, stderr, killed = collect(pid, pipes, 100)
        if killed:
            failures.append("the program did not end within 100 s")
        # The largest resident set of the children waited for so far: the program's own (the
        # window driver, if any, is far smaller; the X server is not waited for yet).
        peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
        if "peak memory" in want and peak_mb > want["peak memory"]:
            failures.append("peak resident memory %d MB, expected at most %d MB" % (peak_mb, want["peak memory"]))
        if disk_file:
            disk_failure = disk_audio_failure(disk_file, disk_peak)
            if disk_failure:
                failures.append(disk_failure)
        if pixels:
            failures += pixel_failures(pixels, shot)
    finally:
        if shot_dir:
            import shutil
            shutil.rmtree(shot_dir, ignore_errors=True)
        if disk_file:
            os.unlink(disk_file)
        if server:
            end_process(server)
        for p in bus:
            end_process(p)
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
    elif "stats" not in want and err != want.get("stderr", []):
        failures.append(diff("standard error", want.get("stderr", []), err))
    status = want.get("status", 0)
    if returncode != status:
        failures.append("exit status %d, expected %d" % (returncode, status))
    failures += file_failures(work, want.get("files", {}), want.get("files_lack", {}))
    if "stats" in want:
        failures += stats_failures(err, want["stats"])
    if failures:
        print("\n".join(failures))
        print("--- full standard output\n" + "\n".join(out))
        print("--- full standard error\n" + "\n".join(err))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
