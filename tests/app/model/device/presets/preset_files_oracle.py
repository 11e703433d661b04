#!/usr/bin/python3
"""Independent reader of the per-model preset files.

Prints {"default": entry, "ids": {"<decimal id>": entry}} where entry is
{"dyn": bool, "default": [w, h, fps] or null, "list": [[w, h, fps], ...]}.
Checks the "filters" layout of every file and exits 1 on a fault.
"""
import json
import os
import sys

FILTER_KEYS = ["Default", "Bright", "Nostalgia", "Blues", "Cold", "Vivid", "Custom"]
FILTER_IDS = [1, 2, 3, 4, 5, 6, 0]
PARAM_KEYS = ["Brightness", "Contrast", "EV", "Sharpness", "Saturation", "Hue", "WhiteBalance"]


def product_id(text):
    t = text.strip()
    if t[:2].lower() == "0x":
        t = t[2:]
    try:
        if not t or t[0] in "+-":
            return 0
        v = int(t, 16)
    except ValueError:
        return 0
    return v if v <= 0x7FFFFFFF else 0


def integer(v):
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        return 0
    if isinstance(v, float) and not v.is_integer():
        return 0
    return int(v)


def fmt(o):
    return [integer(o.get("width")), integer(o.get("height")), integer(o.get("fps"))]


def new_entry():
    return {"dyn": False, "default": None, "list": []}


def check_filters(name, root, faults):
    if "filters" not in root:
        return
    filters = root["filters"]
    if [f.get("key") for f in filters] != FILTER_KEYS:
        faults.append(f"{name}: filter keys {[f.get('key') for f in filters]}")
    for f, fid in zip(filters, FILTER_IDS):
        if sorted(f) != sorted(["key", "filterName", "filterParams", "isCustom", "isActive", "id"]):
            faults.append(f"{name}: members of {f.get('key')}")
        if f.get("id") != fid or f.get("isActive") is not False or f.get("isCustom") != (f.get("key") == "Custom"):
            faults.append(f"{name}: id/flags of {f.get('key')}")
        params = f.get("filterParams", [])
        if [p.get("key") for p in params] != PARAM_KEYS:
            faults.append(f"{name}: params of {f.get('key')}")
        for p in params:
            if not isinstance(p.get("value"), int) or not isinstance(p.get("isAuto"), bool):
                faults.append(f"{name}: value of {f.get('key')}/{p.get('key')}")


def main(folder):
    faults = []
    default = new_entry()
    ids = {}
    names = sorted((n for n in os.listdir(folder) if n.endswith(".json")), key=str.lower)
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            raw = f.read()
        if raw.startswith(b"\xef\xbb\xbf") != (name == "kessadual.json"):
            faults.append(f"{name}: byte-order mark")
        root = json.loads(raw.decode("utf-8-sig"))
        check_filters(name, root, faults)
        if "preview" not in root:
            continue
        preview = root["preview"] if isinstance(root["preview"], dict) else {}
        targets = []
        if "default" in path:
            targets = [default]
        else:
            for t in root.get("DeviceType", []):
                if isinstance(t, str):
                    targets.append(ids.setdefault(product_id(t), new_entry()))
        if "dynamicResolution" in preview:
            dyn = preview["dynamicResolution"] if isinstance(preview["dynamicResolution"], bool) else False
            for e in targets:
                e["dyn"] = dyn
        d = preview.get("defaultResolution")
        if isinstance(d, dict) and all(k in d for k in ("width", "height", "fps")):
            for e in targets:
                e["default"] = fmt(d)
        for item in preview.get("pushPullList", []):
            if isinstance(item, dict) and all(k in item for k in ("name", "width", "height", "fps")):
                for e in targets:
                    if fmt(item) not in e["list"]:
                        e["list"].append(fmt(item))
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    json.dump({"default": default, "ids": {str(k): v for k, v in ids.items()}}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
