#!/usr/bin/env python3
"""Writes compiled Core Data models from a short JSON description, for the tests.

    mkmom.py DESCRIPTION.json OUTPUT.mom      a model: one keyed archive
    mkmom.py DESCRIPTION.json OUTPUT.momd     a versioned model: a folder of .mom files and
                                              VersionInfo.plist naming the current version
    mkmom.py --lie NAME DESCRIPTION.json OUTPUT.mom   the model with the lie NAME (below)

A model's description:

    {
      "entities": [
        {"name": "Item", "class": "Item", "parent": "Base", "abstract": false,
         "userInfo": {"shown": "yes"},
         "properties": [
           {"name": "title", "type": 700, "optional": true, "default": "untitled", "valueClass": "NSString"},
           {"name": "when", "type": 900, "default": {"date": 0.0}},
           {"relationship": "owner", "destination": "Person"},
           {"fetched": "recent"}
         ]}
      ],
      "versionIdentifiers": ["1.0"],
      "lie": "entity-class"
    }

A versioned model's: {"current": "Shop 2", "versions": {"Shop": MODEL, "Shop 2": MODEL}}.
{"chain": N} is a model of N entities E0 ... E(N-1), each the superentity of the next, each with
one integer attribute a0 ... a(N-1) of its own.

The archive is a binary property list with UIDs, as the keyed archiver writes it: the root an
NSManagedObjectModel with NSEntities (an NSMutableDictionary from entity name to entity),
NSVersionIdentifiers (an NSSet) and NSFetchRequestTemplates (an empty NSMutableDictionary); each
NSEntityDescription has NSEntityName, NSClassNameForEntity, NSProperties (an NSMutableDictionary
from name to property), NSSuperentity, NSSubentities, NSUserInfo, NSManagedObjectModel and, only
when it is abstract, NSIsAbstract; each NSAttributeDescription has NSPropertyName,
NSAttributeType, NSAttributeValueClassName, NSDefaultValue, NSIsOptional (only when the
description gives "optional"), NSEntity, NSValueTransformerName, NSFlagsKey,
NSRenamingIdentifier, NSVersionHashModifier and _P. Relationships (NSRelationshipDescription)
and fetched properties (NSFetchedPropertyDescription) carry their name and entity and a few keys
of their own. "Default" values: a string, an integer, a float ({"real": x} forces one), true or
false, {"date": seconds since 2001} or {"data": "hex"}.

"lie" makes a model whose archive is well formed but does not say what a model says:
  entity-class     an entity archived as an NSString
  dangling         the entity dictionary refers to an object the archive does not have
  entities-string  NSEntities is a string
  name-mismatch    an entity is filed under a name other than its own
  parent-cycle     the first two entities are each other's superentity
  property-class   a property archived as an NSDictionary
  counts           the entity dictionary has more keys than objects
"""

import argparse
import json
import os
import plistlib
import sys

CLASSES = {
    "NSManagedObjectModel": ["NSManagedObjectModel", "NSObject"],
    "NSEntityDescription": ["NSEntityDescription", "NSObject"],
    "NSAttributeDescription": ["NSAttributeDescription", "NSPropertyDescription", "NSObject"],
    "NSRelationshipDescription": ["NSRelationshipDescription", "NSPropertyDescription", "NSObject"],
    "NSFetchedPropertyDescription": ["NSFetchedPropertyDescription", "NSPropertyDescription", "NSObject"],
    "NSMutableDictionary": ["NSMutableDictionary", "NSDictionary", "NSObject"],
    "NSSet": ["NSSet", "NSObject"],
    "NSDate": ["NSDate", "NSObject"],
    "NSData": ["NSData", "NSObject"],
    "NSString": ["NSString", "NSObject"],
    "NSDictionary": ["NSDictionary", "NSObject"],
}
LIES = ("entity-class", "dangling", "entities-string", "name-mismatch", "parent-cycle", "property-class", "counts")


class Archive:
    """The $objects list of one keyed archive; object 0 is "$null"."""

    def __init__(self):
        self.objects = ["$null"]
        self.class_ids = {}
        self.strings = {}

    def add(self, value):
        self.objects.append(value)
        return plistlib.UID(len(self.objects) - 1)

    def reserve(self):
        return self.add(None)

    def put(self, uid, value):
        self.objects[uid.data] = value

    def cls(self, name):
        if name not in self.class_ids:
            self.class_ids[name] = self.add({"$classname": name, "$classes": CLASSES[name]})
        return self.class_ids[name]

    def string(self, text):
        if text is None:
            return plistlib.UID(0)
        if text not in self.strings:
            self.strings[text] = self.add(text)
        return self.strings[text]

    def obj(self, class_name, keys, uid=None):
        value = {"$class": self.cls(class_name)}
        value.update(keys)
        if uid is None:
            return self.add(value)
        self.put(uid, value)
        return uid

    def dictionary(self, pairs, class_name="NSMutableDictionary"):
        return self.obj(class_name, {"NS.keys": [self.string(k) for k, _ in pairs],
                                     "NS.objects": [v for _, v in pairs]})

    def value(self, v):
        """A default or user-info value as the archiver stores it."""
        if v is None:
            return plistlib.UID(0)
        if isinstance(v, str):
            return self.string(v)
        if isinstance(v, (bool, int, float)):
            return self.add(v)
        if isinstance(v, dict) and "real" in v:
            return self.add(float(v["real"]))
        if isinstance(v, dict) and "date" in v:
            return self.obj("NSDate", {"NS.time": float(v["date"])})
        if isinstance(v, dict) and "data" in v:
            return self.obj("NSData", {"NS.data": bytes.fromhex(v["data"])})
        if isinstance(v, dict):
            return self.dictionary([(k, self.value(x)) for k, x in v.items()], "NSDictionary")
        raise ValueError("unsupported value: %r" % (v,))

    def bytes(self, root):
        archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                   "$objects": self.objects}
        return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)


def model_bytes(desc):
    lie = desc.get("lie")
    if lie is not None and lie not in LIES:
        raise ValueError("unknown lie: " + lie)
    a = Archive()
    root = a.reserve()
    entities = desc.get("entities", [])
    uids = {e["name"]: a.reserve() for e in entities}
    children = {}
    for e in entities:
        if e.get("parent"):
            children.setdefault(e["parent"], []).append(e)
    for e in entities:
        uid = uids[e["name"]]
        props = []
        for p in e.get("properties", []):
            if "relationship" in p:
                name = p["relationship"]
                keys = {"NSPropertyName": a.string(name), "NSEntity": uid,
                        "NSDestinationEntity": uids.get(p.get("destination"), plistlib.UID(0)),
                        "NSInverseRelationship": plistlib.UID(0), "NSMinCount": 0, "NSMaxCount": 1,
                        "NSDeleteRule": 1, "NSIsOptional": True}
                props.append((name, a.obj("NSRelationshipDescription", keys)))
                continue
            if "fetched" in p:
                name = p["fetched"]
                keys = {"NSPropertyName": a.string(name), "NSEntity": uid, "NSFetchRequest": plistlib.UID(0)}
                props.append((name, a.obj("NSFetchedPropertyDescription", keys)))
                continue
            name = p["name"]
            keys = {"NSPropertyName": a.string(name), "NSAttributeType": int(p.get("type", 0)),
                    "NSAttributeValueClassName": a.string(p.get("valueClass")),
                    "NSDefaultValue": a.value(p.get("default"))}
            if "optional" in p:
                keys["NSIsOptional"] = bool(p["optional"])
            keys.update({"NSEntity": uid, "NSValueTransformerName": a.string(p.get("transformer")),
                         "NSFlagsKey": 0, "NSRenamingIdentifier": a.string(name),
                         "NSVersionHashModifier": plistlib.UID(0), "_P": a.add(b"\x00\x01")})
            class_name = "NSDictionary" if lie == "property-class" else "NSAttributeDescription"
            props.append((name, a.obj(class_name, keys)))
        subs = [(s["name"], uids[s["name"]]) for s in children.get(e["name"], [])]
        parent = uids[e["parent"]] if e.get("parent") else plistlib.UID(0)
        keys = {"NSEntityName": a.string(e["name"]), "NSClassNameForEntity": a.string(e.get("class", "NSManagedObject")),
                "NSProperties": a.dictionary(props), "NSSuperentity": parent,
                "NSSubentities": a.dictionary(subs),
                "NSUserInfo": a.dictionary([(k, a.value(v)) for k, v in e.get("userInfo", {}).items()]),
                "NSManagedObjectModel": root}
        if e.get("abstract"):
            keys["NSIsAbstract"] = True
        a.obj("NSString" if lie == "entity-class" and e is entities[0] else "NSEntityDescription", keys, uid)
    if lie == "parent-cycle":
        first, second = (a.objects[uids[e["name"]].data] for e in entities[:2])
        first["NSSuperentity"], second["NSSuperentity"] = uids[entities[1]["name"]], uids[entities[0]["name"]]
    pairs = [(e["name"], uids[e["name"]]) for e in entities]
    if lie == "name-mismatch":
        pairs[0] = (pairs[0][0] + "Elsewhere", pairs[0][1])
    if lie == "dangling":
        pairs.append(("Ghost", plistlib.UID(len(a.objects) + 40)))
    entity_dict = a.dictionary(pairs)
    if lie == "counts":
        a.objects[entity_dict.data]["NS.keys"].append(a.string("Extra"))
    versions = a.obj("NSSet", {"NS.objects": [a.string(v) for v in desc.get("versionIdentifiers", [])]})
    keys = {"NSEntities": a.string("not entities") if lie == "entities-string" else entity_dict,
            "NSVersionIdentifiers": versions, "NSFetchRequestTemplates": a.dictionary([])}
    a.obj("NSManagedObjectModel", keys, root)
    return a.bytes(root)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("description")
    ap.add_argument("output")
    ap.add_argument("--lie", choices=LIES)
    args = ap.parse_args()
    with open(args.description) as f:
        desc = json.load(f)
    if "chain" in desc:
        desc = {"entities": [dict({"name": "E%d" % i, "properties": [{"name": "a%d" % i, "type": 200}]},
                                  **({"parent": "E%d" % (i - 1)} if i else {})) for i in range(desc["chain"])]}
    if args.lie:
        desc["lie"] = args.lie
    if args.output.endswith(".momd"):
        os.makedirs(args.output, exist_ok=True)
        for name, model in desc["versions"].items():
            write(os.path.join(args.output, name + ".mom"), model_bytes(model))
        info = {"NSManagedObjectModel_CurrentVersionName": desc["current"],
                "NSManagedObjectModel_VersionHashes": {name: {} for name in desc["versions"]}}
        write(os.path.join(args.output, "VersionInfo.plist"), plistlib.dumps(info, fmt=plistlib.FMT_BINARY))
    else:
        write(args.output, model_bytes(desc))
    return 0


if __name__ == "__main__":
    sys.exit(main())
