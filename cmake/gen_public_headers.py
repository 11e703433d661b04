#!/usr/bin/env python3
"""Writes cmake/VnPublicHeaders.cmake: for each target that exports a folder under src/, the
headers other targets include through it today, as the layer check follows the includes.

Configures the tree in a scratch folder with every part switched on (as the layer check
does), follows the includes of every target's sources and lists for each exporting target
the headers its users open through it, with the headers those include in turn; a header
two targets could export goes to the one that lists it as a source.
Rerun it after adding a target or a header that other targets include, then check with
`ctest -R layer_check`.

    gen_public_headers.py [--source <tree>] [--scratch <folder>] [--cmake cmake] [--generator G]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

HEAD = """\
# The headers each target lets its users include, relative to the target's source folder.
# Users find them in <build>/vn_public/<target>/ (links, made by vn_export_public_headers in
# cmake/VnHelpers.cmake); the source folder itself is on the target's own include path only.
# Written by cmake/gen_public_headers.py from what the tree includes; the CTest layer_check
# fails on a header included that is not listed here and on a listed one nothing includes.
"""


def table(source, exports, needed):
    rows = sorted(exports, key=lambda n: (os.path.relpath(exports[n][0], source), n))
    out = [HEAD]
    for name in rows:
        headers = needed[name]
        if not headers:
            out.append(f"vn_public_headers({name})\n")
            continue
        out.append(f"vn_public_headers({name}\n")
        out.extend(f"  {h}\n" for h in headers[:-1])
        out.append(f"  {headers[-1]})\n")
    return "".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", default=root)
    p.add_argument("--scratch", default=os.path.join(root, "build", "public_headers"))
    p.add_argument("--cmake", default="cmake")
    p.add_argument("--generator")
    p.add_argument("--c-compiler")
    p.add_argument("--cxx-compiler")
    args = p.parse_args()
    source = os.path.abspath(args.source)
    _, targets_file = check_layers.configure(args)
    folder = os.path.dirname(targets_file)
    with open(targets_file) as f:
        layers, targets = check_layers.parse_targets(f.read())
    with open(os.path.join(folder, "files.txt")) as f:
        files = check_layers.parse_files(f.read())
    with open(os.path.join(folder, "exports.txt")) as f:
        exports = check_layers.parse_exports(f.read())
    # From no public header at all: each round lists what the last one found missing.
    needed = {name: [] for name in exports}
    for _ in range(8):
        _, opened = check_layers.check_exports(layers, targets, files, exports, source, needed)
        if opened == needed:
            break
        needed = opened
    else:
        sys.exit("gen_public_headers: the table does not settle")
    out = os.path.join(source, check_layers.PUBLIC_TABLE)
    with open(out, "w") as f:
        f.write(table(source, exports, needed))
    print(f"{check_layers.PUBLIC_TABLE}: {len(needed)} targets, "
          f"{sum(len(h) for h in needed.values())} public headers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
