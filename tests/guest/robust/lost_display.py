#!/usr/bin/env python3
"""Takes the X server away from a running app and checks how the emulator ends: one
"error: lost the connection to the X display ..." line and status 1, within seconds.

    lost_display.py VORNHAVEN APP WORK      (by hand: build/vornhaven build/samples/Hello.app /tmp/w)

The app runs on a private Xvfb; once its first screenshot is written (so its window is up),
the server is killed.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from guest_test import start_xvfb  # noqa: E402


def main():
    vornhaven, app, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shot = os.path.join(work, "shot.png")
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
    run = subprocess.Popen([vornhaven, "run", app, "--work", work, "--screenshot", shot], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    try:
        # The window is up once its first frame has been written.
        deadline = time.monotonic() + 120
        while not os.path.exists(shot) and run.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(shot):
            run.kill()
            out, err = run.communicate()
            print("the app never showed its first frame:\n" + err[-2000:])
            return 1
        shown = time.monotonic()
        server.kill()
        server.wait()
        try:
            out, err = run.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            run.kill()
            print("the emulator did not end after the X server went away")
            return 1
    finally:
        if server.poll() is None:
            server.kill()
    marks = [l for l in err.splitlines() if l.startswith("vornhaven: ") or l.startswith("error: ")]
    want = "error: lost the connection to the X display " + display
    if run.returncode != 1 or not marks or marks[0] != want:
        print(f"status {run.returncode}, first line {marks[:1]!r}; expected status 1 and {want!r}")
        print(err[-2000:])
        return 1
    print(f"lost display: ok (ended {time.monotonic() - shown:.1f} s after the server went away)")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
