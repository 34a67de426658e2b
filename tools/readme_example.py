#!/usr/bin/env python3
"""Runs the README's headless example as it is written and checks what it leaves.

    readme_example.py README BUILD_DIR PIXELS

The shell block between the README's "headless-example" markers runs with bash in a fresh folder
whose `build` names BUILD_DIR, so the example's relative paths hold for any build folder. The
example must end by itself with status 0 (its own checks passed: the run reached its timeout and
wrote a screenshot), and the screenshot must match the pixels file.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guest_test import pixel_failures  # noqa: E402


def example(readme):
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"<!-- headless-example -->\s*```sh\n(.*?)```\s*<!-- /headless-example -->", text, re.S)
    if not m:
        sys.exit("README: no headless example between its markers")
    return m.group(1)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    block = example(argv[1])
    build, pixels = os.path.abspath(argv[2]), os.path.abspath(argv[3])
    top = tempfile.mkdtemp(prefix="vh-readme-")
    work = None
    try:
        os.symlink(build, os.path.join(top, "build"))
        report = os.path.join(top, "work-folder")
        # The example as written, then one line that says where its work folder went.
        script = block + '\nprintf "%s" "$work" > ' + report + "\n"
        done = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=top,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        if os.path.exists(report):
            with open(report, encoding="utf-8") as f:
                work = f.read()
        if done.returncode != 0:
            print(done.stdout)
            print("the README's example ended with status %d" % done.returncode)
            return 1
        failures = pixel_failures(pixels, os.path.join(work, "shot.png"))
        for line in failures:
            print(line)
        return 1 if failures else 0
    finally:
        shutil.rmtree(top, ignore_errors=True)
        if work and work.startswith(tempfile.gettempdir()):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
