#!/usr/bin/env python3
"""Builds compiled nibs from a short JSON description, in either encoding.

    mknib.py [--encoding keyed|nib] DESCRIPTION.json OUTPUT.nib
    mknib.py --plist VALUE.json Info.plist      (a storyboard folder's Info.plist, as XML)

The description names the archived objects and the root's four lists:

    {
      "objects": {
        "owner":  {"class": "UIProxyObject", "keys": {"UIProxiedObjectIdentifier": "IBFilesOwner"}},
        "window": {"class": ["UIWindow", "UIView", "UIResponder", "NSObject"],
                   "keys": {"UIBounds": {"rect": [0, 0, 320, 480]}, "UICenter": {"point": [160, 240]},
                            "UISubviews": ["@label"]}},
        ...
      },
      "root": {"UINibObjectsKey": ["@window"], "UINibTopLevelObjectsKey": ["@owner", "@window"],
               "UINibConnectionsKey": [], "UINibVisibleWindowsKey": ["@window"]}
    }

A class is one name or a list (the most specific first, then its fallbacks). Values:
"@name" refers to an object; any other string is an NSString object; integers, floats, true,
false and null are stored as they are; a list is an NSArray object; {"rect": [x, y, w, h]},
{"point": [x, y]}, {"size": [w, h]} and {"transform": [a, b, c, d, tx, ty]} are geometry (text
in keyed archives, a data value of 64-bit floats in NIB archives); {"real": x} forces a float,
{"data": "hex"} is a data value, {"number": x} is an NSNumber object and {"dict": [[key, value],
...]} an NSDictionary object.

The keyed encoding is a binary property list with UIDs (an NSKeyedArchiver archive whose $top
holds the root's keys); the nib encoding is the "NIBArchive" format.
"""

import argparse
import json
import plistlib
import struct
import sys


class Nib:
    """The objects of a description as a flat list; object 0 is the root."""

    def __init__(self, desc):
        self.desc = desc
        self.names = {}
        self.objects = []  # (classes, [(key, value)]) with values already resolved
        self.add(["NSObject"], None)  # the root, filled last
        for name in desc.get("objects", {}):
            self.names[name] = self.add(None, None)
        for name, spec in desc.get("objects", {}).items():
            classes = spec.get("class", "NSObject")
            classes = [classes] if isinstance(classes, str) else list(classes)
            keys = [(k, self.value(v)) for k, v in spec.get("keys", {}).items()]
            self.objects[self.names[name]] = (classes, keys)
        self.objects[0] = (["NSObject"], [(k, self.value(v)) for k, v in desc.get("root", {}).items()])

    def add(self, classes, keys):
        self.objects.append((classes, keys))
        return len(self.objects) - 1

    # Resolved values: ("ref", index), ("int", n), ("real", x), ("bool", b), ("nil",),
    # ("data", bytes), ("geometry", [floats]).
    def value(self, v):
        if isinstance(v, bool):
            return ("bool", v)
        if isinstance(v, int):
            return ("int", v)
        if isinstance(v, float):
            return ("real", v)
        if v is None:
            return ("nil",)
        if isinstance(v, str):
            if v.startswith("@"):
                if v[1:] not in self.names:
                    raise SystemExit("mknib: unknown object " + v)
                return ("ref", self.names[v[1:]])
            return ("ref", self.add(["NSString", "NSObject"], [("NS.bytes", ("string", v))]))
        if isinstance(v, list):
            return ("ref", self.add(["NSArray", "NSObject"], [("", self.value(e)) for e in v]))
        if isinstance(v, dict) and len(v) == 1:
            (kind, x), = v.items()
            if kind in ("rect", "point", "size", "transform"):
                return ("geometry", [float(n) for n in x])
            if kind == "real":
                return ("real", float(x))
            if kind == "data":
                return ("data", bytes.fromhex(x))
            if kind == "dict":
                pairs = [("", self.value(e)) for pair in x for e in pair]
                return ("ref", self.add(["NSDictionary", "NSObject"], pairs))
            if kind == "number":
                key = "NS.dblval" if isinstance(x, float) else "NS.intval"
                return ("ref", self.add(["NSNumber", "NSObject"], [(key, self.value(x))]))
        raise SystemExit("mknib: cannot encode value %r" % (v,))


def geometry_text(n):
    f = lambda x: ("%g" % x)
    if len(n) == 4:
        return "{{%s, %s}, {%s, %s}}" % tuple(map(f, n))
    if len(n) == 6:
        return "[%s, %s, %s, %s, %s, %s]" % tuple(map(f, n))
    return "{%s}" % ", ".join(map(f, n))


def write_keyed(nib):
    # $objects[0] is "$null"; archive object i is $objects[i + 1]; class descriptions follow.
    out = ["$null"]
    uid = lambda i: plistlib.UID(i + 1)
    descriptions = {}

    def description(classes):
        key = tuple(classes)
        if key not in descriptions:
            descriptions[key] = None
        return key

    for classes, keys in nib.objects[1:]:
        description(classes)
    class_base = len(nib.objects)  # after the objects (the root is $top, not an entry)
    order = list(descriptions)

    def plain(v, key):
        kind = v[0]
        if kind == "ref":
            return uid(v[1] - 1)
        if kind in ("int", "real", "bool"):
            return v[1]
        if kind == "nil":
            return plistlib.UID(0)
        if kind == "data":
            return v[1]
        if kind == "geometry":
            return geometry_text(v[1])
        if kind == "string":
            return v[1]
        raise SystemExit("mknib: bad value under " + key)

    for classes, keys in nib.objects[1:]:
        if classes[0] == "NSString":
            out.append(keys[0][1][1])
            continue
        if classes[0] == "NSNumber":
            out.append(keys[0][1][1])
            continue
        d = {}
        if classes[0] == "NSArray":
            d["NS.objects"] = [plain(v, "NS.objects") for _, v in keys]
        elif classes[0] == "NSDictionary":
            d["NS.keys"] = [plain(v, "NS.keys") for _, v in keys[0::2]]
            d["NS.objects"] = [plain(v, "NS.objects") for _, v in keys[1::2]]
        else:
            for k, v in keys:
                d[k] = plain(v, k)
        d["$class"] = plistlib.UID(class_base + order.index(tuple(classes)))
        out.append(d)
    for classes in order:
        out.append({"$classname": classes[0], "$classes": list(classes)})
    top = {k: plain(v, k) for k, v in nib.objects[0][1]}
    archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$objects": out, "$top": top}
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n == 0:
            out.append(b | 0x80)
            return bytes(out)
        out.append(b)


def write_nib(nib):
    keys, key_index = [], {}
    names, name_index = [], {}

    def key_id(k):
        k = k or "UINibEncoderEmptyKey"
        if k not in key_index:
            key_index[k] = len(keys)
            keys.append(k)
        return key_index[k]

    def class_id(classes):
        # A class-name entry carries its fallbacks as indices of entries of their own.
        key = tuple(classes)
        if key not in name_index:
            fallbacks = [class_id([c]) for c in classes[1:]]
            name_index[key] = len(names)
            names.append((classes[0], fallbacks))
        return name_index[key]

    values = bytearray()
    value_count = 0
    table = bytearray()
    for classes, obj_keys in nib.objects:
        first = value_count
        for k, v in obj_keys:
            values += varint(key_id(k))
            kind = v[0]
            if kind == "ref":
                values += bytes([10]) + struct.pack("<I", v[1])
            elif kind == "int":
                values += bytes([3]) + struct.pack("<q", v[1])
            elif kind == "real":
                values += bytes([7]) + struct.pack("<d", v[1])
            elif kind == "bool":
                values += bytes([5 if v[1] else 4])
            elif kind == "nil":
                values += bytes([9])
            elif kind in ("data", "string", "geometry"):
                if kind == "data":
                    payload = v[1]
                elif kind == "string":
                    payload = v[1].encode("utf-8")
                else:
                    payload = bytes([7]) + b"".join(struct.pack("<d", x) for x in v[1])
                values += bytes([8]) + varint(len(payload)) + payload
            value_count += 1
        table += varint(class_id(classes)) + varint(first) + varint(value_count - first)

    key_table = b"".join(varint(len(k.encode())) + k.encode() for k in keys)
    class_table = bytearray()
    for name, fallbacks in names:
        raw = name.encode() + b"\0"
        class_table += varint(len(raw)) + varint(len(fallbacks))
        class_table += b"".join(struct.pack("<I", f) for f in fallbacks) + raw
    offset = 50
    header = bytearray(b"NIBArchive") + struct.pack("<II", 1, 9)
    header += struct.pack("<II", len(nib.objects), offset)
    offset += len(table)
    header += struct.pack("<II", len(keys), offset)
    offset += len(key_table)
    header += struct.pack("<II", value_count, offset)
    offset += len(values)
    header += struct.pack("<II", len(names), offset)
    return bytes(header) + bytes(table) + key_table + bytes(values) + bytes(class_table)


def main(argv):
    ap = argparse.ArgumentParser(description="Builds a compiled nib from a JSON description.")
    ap.add_argument("--encoding", choices=("keyed", "nib"), default="keyed")
    ap.add_argument("--plist", action="store_true", help="write the JSON value as an XML property list")
    ap.add_argument("description")
    ap.add_argument("output")
    args = ap.parse_args(argv)
    with open(args.description, encoding="utf-8") as f:
        desc = json.load(f)
    if args.plist:
        data = plistlib.dumps(desc, fmt=plistlib.FMT_XML, sort_keys=False)
    else:
        nib = Nib(desc)
        data = write_keyed(nib) if args.encoding == "keyed" else write_nib(nib)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
