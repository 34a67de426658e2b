#!/usr/bin/env python3
"""Fails when the next build in a finished build folder would run CMake again, or anything at all.

usage: check_no_reconfigure.py NINJA BUILD_DIR

Two things make the next `ninja` re-run CMake: a configure-time glob (CONFIGURE_DEPENDS) that no
longer matches what it saw, and an input of the build files newer than build.ninja. The first is
what ninja checks on every build by running CMakeFiles/VerifyGlobs.cmake; this script runs it the
same way and fails on "GLOB mismatch!". The second is what `ninja -n` shows; a dry run always
counts the glob check itself as due (its force file is a phony output that never exists), so it
runs over a copy of the build files without that edge. The same dry run of the default target
must find nothing to do: a step that runs after every build (a custom target's command without
outputs, or one whose outputs it never writes) is named.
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
        def dry_run(*targets):
            r = subprocess.run([ninja, "-f", copy, "-n", "-d", "explain", *targets], cwd=build,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
            return r.returncode, r.stdout.splitlines()
        status, lines = dry_run("build.ninja")
        if status != 0 or any("Re-running CMake" in l or "Re-checking globbed" in l for l in lines):
            print("`ninja -n` would run CMake again:")
            print("\n".join(l for l in lines if l.startswith("ninja explain:"))[:4000] or "\n".join(lines)[:4000])
            return 1
        # The default target, as a build right after a build asks it: nothing is due.
        status, lines = dry_run()
        if status != 0 or "ninja: no work to do." not in lines:
            steps = [l for l in lines if not l.startswith("ninja explain:")]
            print("the next build would run %d steps:" % sum(1 for l in steps if l.startswith("[")))
            print("\n".join(steps)[:4000])
            print("\n".join(l for l in lines if l.startswith("ninja explain:"))[:4000])
            return 1
    finally:
        os.remove(copy)
    print("no CMake run and no build step is due")
    return 0


if __name__ == "__main__":
    sys.exit(main())
