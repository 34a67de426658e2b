#!/usr/bin/env python3
"""Fails when the next build in a finished build folder would run CMake again.

usage: check_no_reconfigure.py NINJA BUILD_DIR

Two things make the next `ninja` re-run CMake: a configure-time glob (CONFIGURE_DEPENDS) that no
longer matches what it saw, and an input of the build files newer than build.ninja. The first is
what ninja checks on every build by running CMakeFiles/VerifyGlobs.cmake; this script runs it the
same way and fails on "GLOB mismatch!". The second is what `ninja -n` shows; a dry run always
counts the glob check itself as due (its force file is a phony output that never exists), so it
runs over a copy of the build files without that edge.
"""
import os
import subprocess
import sys


def main():
    ninja, build = sys.argv[1], sys.argv[2]
    verify = os.path.join(build, "CMakeFiles", "VerifyGlobs.cmake")
    if os.path.exists(verify):
        r = subprocess.run(["cmake", "-P", verify], cwd=build, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, universal_newlines=True)
        if r.returncode != 0 or "GLOB mismatch" in r.stdout:
            print("the configure-time globs no longer match, so the next build runs CMake again:")
            print(r.stdout)
            return 1
    # The dry run reads a copy of the build files in which build.ninja no longer waits for the
    # glob check, and is asked for build.ninja alone: it is due only when an input changed.
    with open(os.path.join(build, "build.ninja")) as f:
        text = f.read()
    stamp = os.path.join(os.path.abspath(build), "CMakeFiles", "cmake.verify_globs")
    text = text.replace("build build.ninja: RERUN_CMAKE " + stamp + " ", "build build.ninja: RERUN_CMAKE ")
    copy = os.path.join(build, "CMakeFiles", "check_no_reconfigure.ninja")
    with open(copy, "w") as f:
        f.write(text)
    try:
        r = subprocess.run([ninja, "-f", copy, "-n", "-d", "explain", "build.ninja"], cwd=build,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    finally:
        os.remove(copy)
    lines = r.stdout.splitlines()
    if r.returncode != 0 or any("Re-running CMake" in l or "Re-checking globbed" in l for l in lines):
        print("`ninja -n` would run CMake again:")
        print("\n".join(l for l in lines if l.startswith("ninja explain:"))[:4000] or r.stdout[:4000])
        return 1
    print("no CMake run is due")
    return 0


if __name__ == "__main__":
    sys.exit(main())
