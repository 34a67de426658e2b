#!/usr/bin/env python3
"""Bundles a linked guest executable as NAME.app (executable + XML Info.plist), optionally NAME.ipa.

    guest_bundle.py --app DIR.app --exe FILE --name NAME [--min-os 5.0]
                    [--info KEY=VALUE ...] [--ipa OUT.ipa]

An --info value is a string unless it is written with a type prefix:
int:N, bool:true|false, array:a,b (strings), intarray:1,2 (integers), json:TEXT (any JSON value).
"""

import argparse
import json
import os
import plistlib
import shutil
import sys
import zipfile


def typed(value):
    kind, sep, rest = value.partition(":")
    if not sep:
        return value
    if kind == "int":
        return int(rest)
    if kind == "bool":
        if rest not in ("true", "false"):
            raise ValueError("bool value must be true or false: " + value)
        return rest == "true"
    if kind == "array":
        return [v for v in rest.split(",") if v]
    if kind == "json":
        return json.loads(rest)
    if kind == "intarray":
        return [int(v) for v in rest.split(",") if v]
    return value


def main(argv):
    ap = argparse.ArgumentParser(prog="guest_bundle.py")
    ap.add_argument("--app", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("--min-os", default="5.0")
    ap.add_argument("--info", action="append", default=[])
    ap.add_argument("--ipa")
    ap.add_argument("--resource", action="append", default=[],
                    help="a file or folder copied into the app folder under its own name")
    args = ap.parse_args(argv)
    info = {
        "CFBundleExecutable": args.name,
        "CFBundleIdentifier": "com.vornhaven.test." + args.name,
        "CFBundleName": args.name,
        "CFBundleDisplayName": args.name,
        "CFBundleVersion": "1.0",
        "CFBundleShortVersionString": "1.0",
        "CFBundlePackageType": "APPL",
        "MinimumOSVersion": args.min_os,
        "UIDeviceFamily": [1],
    }
    for kv in args.info:
        key, sep, value = kv.partition("=")
        if not sep or not key:
            print("guest_bundle.py: error: --info wants KEY=VALUE, got " + kv, file=sys.stderr)
            return 1
        try:
            info[key] = typed(value)
        except ValueError as e:
            print("guest_bundle.py: error: %s" % e, file=sys.stderr)
            return 1
    os.makedirs(args.app, exist_ok=True)
    exe = os.path.join(args.app, args.name)
    shutil.copyfile(args.exe, exe)
    os.chmod(exe, 0o755)
    for res in args.resource:
        dest = os.path.join(args.app, os.path.basename(os.path.normpath(res)))
        if os.path.isdir(res):
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(res, dest, symlinks=True)
        else:
            shutil.copyfile(res, dest)
    with open(os.path.join(args.app, "Info.plist"), "wb") as f:
        plistlib.dump(info, f, fmt=plistlib.FMT_XML, sort_keys=False)
    if args.ipa:
        tmp = args.ipa + ".tmp"
        root = "Payload/" + os.path.basename(os.path.normpath(args.app))
        with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(zipfile.ZipInfo("Payload/"), b"")
            z.writestr(zipfile.ZipInfo(root + "/"), b"")
            for fname in sorted(os.listdir(args.app)):
                path = os.path.join(args.app, fname)
                if os.path.isfile(path):
                    zi = zipfile.ZipInfo(root + "/" + fname)
                    zi.compress_type = zipfile.ZIP_DEFLATED
                    zi.external_attr = (0o755 if fname == args.name else 0o644) << 16
                    with open(path, "rb") as f:
                        z.writestr(zi, f.read())
        os.replace(tmp, args.ipa)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
