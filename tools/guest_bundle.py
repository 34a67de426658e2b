#!/usr/bin/env python3
"""Bundles a linked guest executable as NAME.app (executable + XML Info.plist), optionally NAME.ipa.

    guest_bundle.py --app DIR.app --exe FILE --name NAME [--min-os 5.0]
                    [--info KEY=VALUE ...] [--ipa OUT.ipa]

An --info value is a string unless it is written with a type prefix:
int:N, bool:true|false, array:a,b (strings), intarray:1,2 (integers), json:TEXT (any JSON value).
"""

import os
import sys

# zipfile, shutil and json are imported where they are used, and the arguments are read and the
# property list is written here rather than by argparse and plistlib: the build bundles well over a thousand apps, nearly all without an
# archive, resources or JSON values, and those imports were most of a run's time.


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def plist_value(value, indent, out):
    """Appends the XML property-list lines of value (str, bool, int, float, list, dict)."""
    pad = "\t" * indent
    if isinstance(value, bool):
        out.append(pad + ("<true/>" if value else "<false/>"))
    elif isinstance(value, int):
        out.append(pad + "<integer>%d</integer>" % value)
    elif isinstance(value, float):
        out.append(pad + "<real>%s</real>" % repr(value))
    elif isinstance(value, str):
        out.append(pad + "<string>%s</string>" % escape(value))
    elif isinstance(value, list):
        if not value:
            out.append(pad + "<array/>")
            return
        out.append(pad + "<array>")
        for v in value:
            plist_value(v, indent + 1, out)
        out.append(pad + "</array>")
    elif isinstance(value, dict):
        if not value:
            out.append(pad + "<dict/>")
            return
        out.append(pad + "<dict>")
        for k, v in value.items():
            out.append(pad + "\t<key>%s</key>" % escape(str(k)))
            plist_value(v, indent + 1, out)
        out.append(pad + "</dict>")
    else:
        raise ValueError("no property-list form for %r" % (value,))


def plist_xml(root):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">']
    plist_value(root, 0, out)
    out.append("</plist>")
    return ("\n".join(out) + "\n").encode("utf-8")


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
        import json
        return json.loads(rest)
    if kind == "intarray":
        return [int(v) for v in rest.split(",") if v]
    return value


class Args:
    app = exe = name = ipa = None
    min_os = "5.0"

    def __init__(self):
        self.info, self.resource = [], []


SINGLE = {"--app": "app", "--exe": "exe", "--name": "name", "--min-os": "min_os", "--ipa": "ipa"}
REPEATED = {"--info": "info", "--resource": "resource"}  # --resource: a file or folder copied in


def parse_args(argv):
    """The options of argv (each "--option value" or "--option=value"), or None after an error."""
    args = Args()
    i = 0
    while i < len(argv):
        option, eq, value = argv[i].partition("=")
        if option not in SINGLE and option not in REPEATED:
            print("guest_bundle.py: error: unknown argument " + argv[i], file=sys.stderr)
            return None
        if not eq:
            if i + 1 >= len(argv):
                print("guest_bundle.py: error: %s wants a value" % option, file=sys.stderr)
                return None
            i += 1
            value = argv[i]
        if option in SINGLE:
            setattr(args, SINGLE[option], value)
        else:
            getattr(args, REPEATED[option]).append(value)
        i += 1
    for option in ("--app", "--exe", "--name"):
        if getattr(args, SINGLE[option]) is None:
            print("guest_bundle.py: error: %s is required" % option, file=sys.stderr)
            return None
    return args


def main(argv):
    args = parse_args(argv)
    if args is None:
        return 2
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
    with open(args.exe, "rb") as src, open(exe, "wb") as dst:
        dst.write(src.read())
    os.chmod(exe, 0o755)
    if args.resource:
        import shutil
    for res in args.resource:
        dest = os.path.join(args.app, os.path.basename(os.path.normpath(res)))
        if os.path.isdir(res):
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(res, dest, symlinks=True)
        else:
            shutil.copyfile(res, dest)
    try:
        text = plist_xml(info)
    except ValueError as e:
        print("guest_bundle.py: error: %s" % e, file=sys.stderr)
        return 1
    with open(os.path.join(args.app, "Info.plist"), "wb") as f:
        f.write(text)
    if args.ipa:
        import zipfile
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
