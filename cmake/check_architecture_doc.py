#!/usr/bin/env python3
"""Checks the table "Folders and targets" of docs/ARCHITECTURE.md against the tree.

Reads the table and the target list the configure wrote (<build>/vn_layers/targets.txt,
from cmake/VnLayers.cmake) and fails, naming each difference, on a folder that does not
exist or is listed twice, on a target that does not exist, is named twice, sits in
another folder or layer than the row says, on a row that names no target or whose layer
is not its folder's, and on a target of ours that the table does not name.

The table's rules (stated in the document too):
- one row per folder, the folder whose CMakeLists.txt defines the row's targets;
- the row's layer is the folder's layer, from the folder layers table of the same
  section (the longest folder there that holds it; a startup/ or *_startup folder is of
  the main layer); a target of another layer carries its layer in brackets after its
  name: `vn_motor_control` (app_model);
- other words in brackets and names inside them are notes, not targets;
- rows for folders under tests/, bench/ and fuzz/ summarise: a name with * is a
  pattern, a plain name must be a target under that folder, not every target is named.

    check_architecture_doc.py --doc docs/ARCHITECTURE.md --targets <targets.txt> --source <tree>
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import QT_RESOURCES_RE, TEST_FOLDERS, in_test_folder, parse_targets  # noqa: E402

SECTION = "## Folders and targets"
TEST_LAYER = "tests"
SIM = "sim"
STARTUP_LAYER = "main"


def split_row(line):
    cells = line.strip().strip("|").split("|")
    return [c.strip() for c in cells]


def parse_tables(text):
    """The tables of SECTION, each as [(line number, {column: cell})]; None without it."""
    lines = text.splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if l.strip() == SECTION)
    except StopIteration:
        return None
    tables = []
    header = None
    for i in range(start + 1, len(lines)):
        line = lines[i]
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            header = None
            continue
        cells = split_row(line)
        if header is None:
            header = [c.lower() for c in cells]
            tables.append([])
            continue
        if all(set(c) <= set("-: ") for c in cells):
            continue
        tables[-1].append((i + 1, dict(zip(header, cells))))
    return tables


def parse_table(text):
    """Rows of the first table of SECTION (the folders and their targets)."""
    tables = parse_tables(text)
    return None if tables is None else (tables[0] if tables else [])


def parse_folder_layers(text):
    """The folder layers table of SECTION (columns folder and layer): {folder: layer}."""
    for table in parse_tables(text) or []:
        if table and set(table[0][1]) == {"folder", "layer"}:
            return {folder_of(row["folder"]): row["layer"].strip("` ") for _, row in table}
    return {}


def folder_layer(folder, folder_layers):
    """The layer a folder stands for: a start-up folder's is main, else its longest entry's."""
    if any(part == "startup" or part.endswith("_startup") for part in folder.split("/")):
        return STARTUP_LAYER
    best = None
    for f in folder_layers:
        if under(folder, f) and (best is None or len(f) > len(best)):
            best = f
    return folder_layers.get(best)


def parse_names(cell, layer_names):
    """The backticked names outside brackets, each with the layer its brackets give."""
    names = []
    depth = 0
    i = 0
    while i < len(cell):
        c = cell[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth = max(0, depth - 1)
        elif c == "`":
            end = cell.find("`", i + 1)
            if end < 0:
                break
            if depth == 0:
                name = cell[i + 1:end]
                layer = None
                rest = cell[end + 1:]
                m = re.match(r"\s*\(([^()]*)\)", rest)
                if m:
                    notes = [n.strip() for n in m.group(1).split(",")]
                    given = [n for n in notes if n in layer_names]
                    if given:
                        layer = given[0]
                names.append((name, layer))
            i = end
        i += 1
    return names


def folder_of(cell):
    found = parse_names(cell, set())
    return found[0][0] if len(found) == 1 else None


def under(folder, parent):
    return folder == parent or folder.startswith(parent + "/")


def check(layers, targets, rows, folder_exists, folder_layers=None):
    """Differences between the table's rows and the target list, one text each."""
    errors = []
    layer_names = set(layers) | {SIM, TEST_LAYER}
    seen_folder = {}
    seen_name = {}
    configured_areas = {t[1].split("/")[0] for t in targets.values() if in_test_folder(t[1])}

    for line, row in rows:
        where = f"line {line}"
        folder = folder_of(row.get("folder", ""))
        if folder is None:
            errors.append(f"{where}: the folder cell must hold one `folder`: {row.get('folder', '')!r}")
            continue
        where = f"line {line} ({folder})"
        if not folder_exists(folder):
            errors.append(f"{where}: folder `{folder}` does not exist")
        if folder in seen_folder:
            errors.append(f"{where}: folder `{folder}` is listed twice (line {seen_folder[folder]})")
        else:
            seen_folder[folder] = line
        row_layer = row.get("layer", "").strip("` ")
        test_row = in_test_folder(folder)
        if test_row:
            if row_layer != TEST_LAYER:
                errors.append(f"{where}: a folder under {', '.join(TEST_FOLDERS)} has layer "
                              f"{TEST_LAYER}, not {row_layer!r}")
        elif row_layer not in layer_names - {TEST_LAYER}:
            errors.append(f"{where}: unknown layer {row_layer!r}")
        if folder_layers is not None and not test_row:
            expected = folder_layer(folder, folder_layers)
            if expected != row_layer:
                errors.append(f"{where}: the row's layer is {row_layer}, the folder's is "
                              f"{expected or '(none in the folder layers table)'}")
        names = parse_names(row.get("target(s)", ""), layer_names)
        if not names and not test_row:
            errors.append(f"{where}: the row names no target")
        for name, given in names:
            if name in seen_name:
                errors.append(f"{where}: `{name}` is named twice (line {seen_name[name]})")
                continue
            seen_name[name] = line
            if test_row:
                if any(ch in name for ch in "*?["):
                    continue
                if folder.split("/")[0] not in configured_areas:
                    continue
                t = targets.get(name)
                if t is None or not under(t[1], folder):
                    errors.append(f"{where}: `{name}` is not a target under `{folder}`")
                continue
            t = targets.get(name)
            if t is None or in_test_folder(t[1]):
                errors.append(f"{where}: `{name}` is not a target of ours")
                continue
            if t[1] != folder:
                errors.append(f"{where}: `{name}` is defined in `{t[1]}`, not in `{folder}`")
            layer = given or row_layer
            if t[2] != layer:
                errors.append(f"{where}: `{name}` has layer {t[2] or '(none)'} in "
                              f"cmake/VnLayers.cmake, the table says {layer}")
            elif given is not None and given == row_layer:
                errors.append(f"{where}: `{name}` ({given}) repeats the row's layer")

    for name in sorted(targets):
        kind, folder, layer = targets[name]
        if in_test_folder(folder) or name in seen_name:
            continue
        if not layer and QT_RESOURCES_RE.match(name):
            continue
        errors.append(f"missing: `{name}` ({layer or 'no layer'}), defined in `{folder}`, "
                      f"is not in the table")
    return errors


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--doc", required=True)
    p.add_argument("--targets", required=True)
    p.add_argument("--source", required=True)
    args = p.parse_args()

    with open(args.doc, encoding="utf-8") as f:
        text = f.read()
    rows = parse_table(text)
    if rows is None:
        sys.exit(f"architecture doc: no section {SECTION!r} in {args.doc}")
    with open(args.targets) as f:
        layers, targets = parse_targets(f.read())
    if not layers:
        sys.exit(f"architecture doc: no layer order in {args.targets}")

    def folder_exists(folder):
        return os.path.isdir(os.path.join(args.source, folder))

    errors = check(layers, targets, rows, folder_exists, parse_folder_layers(text))
    for e in errors:
        print(e)
    if errors:
        print(f"architecture doc: {len(errors)} difference(s) between {args.doc} and the tree")
        return 1
    print(f"architecture doc: {len(rows)} folders, every target of ours named once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
