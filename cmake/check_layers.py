#!/usr/bin/env python3
"""Checks the link graph and the includes of our CMake targets against the layer table.

Configures the tree in a scratch folder with `cmake --graphviz`, reads the graph and
the target list the configure wrote (<scratch>/vn_layers/targets.txt, from
cmake/VnLayers.cmake) and fails on a cycle among our targets, on an edge from a lower
layer to a higher one, and on a target of ours with no layer. Outside targets (Qt6::,
GTest::, system libraries) are ignored.

Then reads the includes in src/, resolved with each target's sources and include path
(<scratch>/vn_layers/files.txt), and fails on a header of ours included across a link the
layers forbid, and on a Qt header in a plain library; ALLOWED_INCLUDES lists exceptions.
Last it follows the includes through the folders of links each target exports
(<scratch>/vn_layers/exports.txt, from cmake/VnHelpers.cmake) and fails on a header that
is not among its target's public headers (cmake/VnPublicHeaders.cmake) and on a listed
one that nothing includes.

    check_layers.py --source <tree> --scratch <folder> [--cmake cmake] [--generator G]
    check_layers.py --dot <deps.dot> --targets <targets.txt> [--source <tree>]
                                                (no configure; includes only with --source)
"""

import argparse
import os
import re
import subprocess
import sys

TABLE_FILE = "cmake/VnLayers.cmake"
TEST_FOLDERS = ("tests", "bench", "fuzz")
TEST = "test"  # targets under TEST_FOLDERS that the table does not list
SIM = "sim"  # part of the platform layer, linked only by these layers:
SIM_LINKERS = ("platform", SIM, "main", TEST)

NODE_RE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE_RE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
QT_RESOURCES_RE = re.compile(r"^(.+)_resources_\d+$")


def parse_dot(text):
    """Direct dependencies as (from, to) name pairs."""
    names = {}
    edges = []
    for line in text.splitlines():
        m = NODE_RE.match(line)
        if m:
            names[m.group(1)] = m.group(2)
            continue
        m = EDGE_RE.match(line)
        if m:
            edges.append((m.group(1), m.group(2)))
    return [(names[a], names[b]) for a, b in edges if a in names and b in names]


def parse_targets(text):
    """The configure's target list: (layer order, {name: (type, folder, layer)})."""
    layers = []
    targets = {}
    for line in text.splitlines():
        if line.startswith("#layers "):
            layers = line.split()[1:]
            continue
        if not line.strip():
            continue
        name, kind, folder, layer = (line.split("\t") + ["", "", ""])[:4]
        targets[name] = (kind, folder, layer.strip())
    return layers, targets


def in_test_folder(folder):
    return folder.split("/")[0] in TEST_FOLDERS


def find_cycles(nodes, edges):
    """Each strongly connected component with more than one target, as one cycle path."""
    succ = {n: sorted({b for a, b in edges if a == n}) for n in nodes}
    index = {}
    low = {}
    stack = []
    on_stack = set()
    comps = []
    counter = [0]

    def visit(v):
        # Iterative Tarjan: (node, next successor position).
        work = [(v, 0)]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, i = work[-1]
            if i < len(succ[node]):
                work[-1] = (node, i + 1)
                w = succ[node][i]
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, 0))
                elif w in on_stack:
                    low[node] = min(low[node], index[w])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    comps.append(set(comp))

    for n in sorted(nodes):
        if n not in index:
            visit(n)

    cycles = []
    for comp in comps:
        start = min(comp)
        # Shortest way back to the start inside the component.
        prev = {start: None}
        queue = [start]
        path = None
        while queue and path is None:
            nxt = []
            for v in queue:
                for w in succ[v]:
                    if w not in comp:
                        continue
                    if w == start:
                        path = [v]
                        while prev[path[-1]] is not None:
                            path.append(prev[path[-1]])
                        path.reverse()
                        break
                    if w not in prev:
                        prev[w] = v
                        nxt.append(w)
                if path is not None:
                    break
            queue = nxt
        cycles.append(path + [start])
    return cycles


def layer_table(layers, targets):
    """(rank, resource owners, {target: layer}, failures) from the configure's target list."""
    errors = []
    rank = {name: i for i, name in enumerate(layers)}
    rank[SIM] = rank.get("platform", 0)

    # Qt's resource object libraries count as the target they were made for.
    owner = {}
    for name, (kind, _, layer) in targets.items():
        m = QT_RESOURCES_RE.match(name)
        if m and kind == "OBJECT_LIBRARY" and not layer and m.group(1) in targets:
            owner[name] = m.group(1)

    layer_of = {}
    for name in sorted(targets):
        if name in owner:
            continue
        kind, folder, layer = targets[name]
        if not layer:
            if in_test_folder(folder):
                layer_of[name] = TEST
                continue
            errors.append(
                f"no layer: {name} ({kind}, {folder}/CMakeLists.txt) is not listed; "
                f"add vn_layer({name} <layer>) to {TABLE_FILE} "
                f"(layers: {' '.join(layers)} {SIM})")
            continue
        if layer not in rank:
            errors.append(f"unknown layer: {name} is listed as '{layer}' in {TABLE_FILE} "
                          f"(layers: {' '.join(layers)} {SIM})")
            continue
        layer_of[name] = layer
    return rank, owner, layer_of, errors


def forbidden(rank, la, lb):
    """Why a target of layer la may not use one of layer lb: "test", "sim", "upward" or None."""
    if la == TEST:
        return None
    if lb == TEST:
        return "test"
    if lb == SIM and la not in SIM_LINKERS:
        return "sim"
    if rank[lb] > rank[la]:
        return "upward"
    return None


def check(layers, targets, edges):
    """The list of failures, one line each."""
    rank, owner, layer_of, errors = layer_table(layers, targets)

    ours = set()
    for a, b in edges:
        a = owner.get(a, a)
        b = owner.get(b, b)
        if a in targets and b in targets and a != b:
            ours.add((a, b))

    for a, b in sorted(ours):
        la = layer_of.get(a)
        lb = layer_of.get(b)
        if la is None or lb is None:
            continue
        why = forbidden(rank, la, lb)
        if why == "test":
            errors.append(f"test target linked: {a} ({la}) -> {b}, which is defined under "
                          f"{targets[b][1]}; only tests, benchmarks and fuzz targets may link it")
        elif why == "sim":
            errors.append(f"simulator linked: {a} ({la}) -> {b} ({SIM}); only the platform "
                          f"layer, main and tests may link the simulated devices")
        elif why == "upward":
            errors.append(f"upward edge: {a} ({la}) -> {b} ({lb}); a layer may link only "
                          f"its own and lower layers ({' < '.join(layers)})")

    for cycle in find_cycles({n for e in ours for n in e}, ours):
        errors.append("cycle: " + " -> ".join(cycle))
    return errors


# --- includes ---------------------------------------------------------------------

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx",
                   ".m", ".mm")
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
QT_HEADER_RE = re.compile(r"^(?:Qt[A-Z][A-Za-z]*/[A-Za-z_]+(?:\.h)?|Q[A-Z][A-Za-z]*)$")
PLAIN = "libs"

# Includes the layers forbid, kept for now: (including file, include text): reason.
ALLOWED_INCLUDES = {
}


def parse_files(text):
    """The configure's file list: {name: (source folder, build folder, sources, include path,
    exported include dirs)}, paths absolute."""
    result = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        name, src_dir, bin_dir, sources, path, own = (line.split("\t") + [""] * 6)[:6]

        def paths(field):
            return [os.path.normpath(os.path.join(src_dir, p)) for p in field.split(";") if p]
        result[name] = (src_dir, bin_dir, paths(sources), paths(path), paths(own))
    return result


def _under(path, folder):
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


class _Owners:
    """The targets a file belongs to: those that list it as a source, else those whose
    deepest folder (source folder, folders of its sources, exported include dirs) holds it.
    A test that compiles a product source does not take that source's folder."""

    def __init__(self, files, tests):
        self.by_file = {}
        self.by_folder = {}
        for name, (src_dir, _, sources, _, own) in files.items():
            folders = {src_dir, *own}
            for f in sources:
                self.by_file.setdefault(f, set()).add(name)
                if name not in tests:
                    folders.add(os.path.dirname(f))
            for d in folders:
                self.by_folder.setdefault(os.path.normpath(d), set()).add(name)

    def of(self, path):
        if path in self.by_file:
            return self.by_file[path]
        d = os.path.dirname(path)
        while d not in self.by_folder:
            if os.path.dirname(d) == d:
                return set()
            d = os.path.dirname(d)
        return self.by_folder[d]


def _source_files(root):
    for top, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            if n.endswith(SOURCE_SUFFIXES):
                yield os.path.join(top, n)


def _resolve(include, folders):
    """The first file the compiler would open for include, searching folders in order."""
    for d in folders:
        f = os.path.normpath(os.path.join(d, include))
        if os.path.isfile(f):
            return f
    return None


def check_includes(layers, targets, files, source, roots=("src",), allowed=None):
    """Failures of the includes in our sources under roots, and counts: quoted includes
    read, bracketed includes of our headers, includes let through by the allow list.

    An include is resolved as the compiler would for the target that compiles the file
    ("..." from the file's folder first, then the target's include path, <...> from the
    include path), else from any target's include path (a header that only its users'
    paths complete). Headers outside src/, tests/, bench/ and fuzz/ (system, Qt, generated
    files in the build folder) are ignored."""
    allowed = ALLOWED_INCLUDES if allowed is None else allowed
    rank, res_owner, layer_of, _ = layer_table(layers, targets)

    def layer(name):
        return layer_of.get(res_owner.get(name, name))

    files = {n: f for n, f in files.items() if n in targets and layer(n)}
    owners = _Owners(files, {n for n in files if layer(n) == TEST})
    ours = [os.path.join(source, d) for d in ("src",) + TEST_FOLDERS]
    every_path = list(dict.fromkeys(d for n in sorted(files) for d in files[n][3]))

    def verdict(user, includer, include, quoted):
        """(is ours, None or (why, header, owner)) for one target compiling includer."""
        path = files[user][3]
        header = _resolve(include, ([os.path.dirname(includer)] if quoted else []) + path)
        if header is None and quoted:
            header = _resolve(include, every_path)
        if header is None or not any(_under(header, d) for d in ours):
            if layer(user) == PLAIN and QT_HEADER_RE.match(include):
                return False, ("qt", None, None)
            return False, None
        heads = owners.of(header)
        if user in heads or not heads:
            return True, None
        whys = [(forbidden(rank, layer(user), layer(h)), h) for h in sorted(heads)]
        if any(w is None for w, _ in whys):
            return True, None
        return True, (whys[0][0], header, whys[0][1])

    errors = []
    counts = [0, 0, 0]
    used = set()
    for root in roots:
        for includer in _source_files(os.path.join(source, root)):
            users = sorted(owners.of(includer))
            if not users:
                continue
            rel = os.path.relpath(includer, source)
            listed = includer in owners.by_file
            with open(includer, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE_RE.finditer(text):
                quoted = m.group(1) is not None
                include = m.group(1) if quoted else m.group(2)
                verdicts = [verdict(u, includer, include, quoted) for u in users]
                if quoted:
                    counts[0] += 1
                elif any(o for o, _ in verdicts):
                    counts[1] += 1
                # Each target that lists a file compiles it; a file no target lists counts
                # for the targets of its folder, and one that may include the header will do.
                found = [(u, v) for u, (_, v) in zip(users, verdicts) if v]
                if not found or (not listed and len(found) < len(users)):
                    continue
                if (rel, include) in allowed:
                    counts[2] += 1
                    used.add((rel, include))
                    continue
                user, (why, header, head) = found[0]
                shown = f'"{include}"' if quoted else f"<{include}>"
                what = f"{rel} ({user}, {layer(user)}) includes {shown}"
                if why == "qt":
                    errors.append(f"Qt in a plain library: {what}; the plain libraries do not "
                                  f"depend on Qt")
                    continue
                hrel = os.path.relpath(header, source)
                if why == "test":
                    errors.append(f"test header included: {what} = {hrel} of {head}, which is "
                                  f"defined under {targets[head][1]}; only tests, benchmarks "
                                  f"and fuzz targets may include it")
                elif why == "sim":
                    errors.append(f"simulator header included: {what} = {hrel} of {head} "
                                  f"({SIM}); only the platform layer, main and tests may include "
                                  f"the simulated devices")
                else:
                    errors.append(f"upward include: {what} = {hrel} of {head} ({layer(head)}); "
                                  f"a layer may include only its own and lower layers' headers "
                                  f"({' < '.join(layers)})")
    for rel, include in sorted(set(allowed) - used):
        errors.append(f'stale allowed include: {rel} no longer includes "{include}" against '
                      f"the layers; remove it from ALLOWED_INCLUDES in cmake/check_layers.py")
    return errors, counts


# --- exports ----------------------------------------------------------------------

PUBLIC_TABLE = "cmake/VnPublicHeaders.cmake"
UNIT_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".m", ".mm")


def parse_exports(text):
    """The configure's export list: {name: (source folder, link folder, {link dir: source dir},
    public headers relative to the source folder, or None when the table has no row)}."""
    result = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        name, src_dir, links, pairs, headers = (line.split("\t") + [""] * 5)[:5]
        dirs = {}
        for pair in pairs.split(";"):
            if "=" in pair:
                link, real = pair.split("=", 1)
                dirs[os.path.normpath(link)] = os.path.normpath(real)
        listed = None
        if headers.startswith("+"):
            listed = [h for h in headers[1:].split(";") if h]
        result[name] = (os.path.normpath(src_dir), os.path.normpath(links), dirs, listed)
    return result


def unexport(files, exports):
    """files with each link folder of the include paths put back to the source folder it
    stands for, and {name: [the target whose links a path entry holds, or None]}."""
    back = {}
    for name, (_, _, dirs, _) in exports.items():
        for link, real in dirs.items():
            back[link] = (real, name)
    result = {}
    via = {}
    for name, (src_dir, bin_dir, sources, path, own) in files.items():
        result[name] = (src_dir, bin_dir, sources, [back.get(d, (d,))[0] for d in path],
                        [back.get(d, (d,))[0] for d in own])
        via[name] = [back[d][1] if d in back else None for d in path]
    return result, via


def check_exports(layers, targets, files, exports, source, public=None):
    """Failures of the exports, and {name: the headers its users open through its links}.

    Follows the includes of every target's own sources as the compiler would: "..." from
    the folder of the including file first, then along the target's include path, where a
    folder of links holds only the public headers of its target (public, else the table's).
    An include that finds another file than it would in the source folders, or none, is of
    a private header: it is charged to the target whose links had to hold it (the one of
    the including header for a relative include, else the one that lists the header as a
    source, else the first). A public header nothing opens through its links is stale."""
    rank, res_owner, layer_of, _ = layer_table(layers, targets)
    files, via = unexport(files, exports)
    if public is None:
        public = {n: e[3] for n, e in exports.items() if e[3] is not None}
    visible = {n: {os.path.normpath(os.path.join(exports[n][0], h)) for h in hs}
               for n, hs in public.items() if n in exports}
    ours = set()
    for root in ("src",) + TEST_FOLDERS:
        for top, _, names in os.walk(os.path.join(source, root)):
            ours.update(os.path.join(top, n) for n in names)
    listed_by = {}
    for name, (_, _, sources, _, _) in files.items():
        for f in sources:
            listed_by.setdefault(f, set()).add(name)
    outside = {}

    def isfile(f):
        if f in ours:
            return True
        if f not in outside:
            outside[f] = os.path.isfile(f)
        return outside[f]

    parsed = {}

    def includes_of(f):
        if f not in parsed:
            with open(f, encoding="utf-8", errors="replace") as fh:
                parsed[f] = [(m.group(1) is not None, m.group(1) or m.group(2))
                             for m in INCLUDE_RE.finditer(fh.read())]
        return parsed[f]

    def sees(exporter, h):
        return exporter is None or h in visible.get(exporter, ())

    opened = {name: set() for name in exports}
    private = {}  # (exporter, header): (user, including file, include, quoted)
    for user in sorted(files):
        if user not in targets:
            continue
        _, _, sources, path, _ = files[user]
        entries = list(zip(path, via[user]))
        seen = set()
        work = [(f, None) for f in sources if f.endswith(UNIT_SUFFIXES) and f in ours]
        while work:
            f, through = work.pop()
            if (f, through) in seen:
                continue
            seen.add((f, through))
            for quoted, include in includes_of(f):
                # Before the links (all source folders) and now (links of public headers).
                before = now = None
                suppliers = []
                if quoted:
                    h = os.path.normpath(os.path.join(os.path.dirname(f), include))
                    if isfile(h):
                        before = h
                        suppliers.append(through)
                        if sees(through, h):
                            now = (h, through)
                for d, exporter in entries:
                    if now is not None and now[0] == before:
                        break
                    h = os.path.normpath(os.path.join(d, include))
                    if not isfile(h):
                        continue
                    if before is None:
                        before = h
                    if h == before:
                        suppliers.append(exporter)
                    if now is None and sees(exporter, h):
                        now = (h, exporter)
                if before is None or before not in ours:
                    continue
                if now is None or now[0] != before:
                    owners = [e for e in suppliers if e is not None]
                    if quoted and through is not None and suppliers[0] == through:
                        charged = through
                    else:
                        charged = next((e for e in owners if e in listed_by.get(before, ())),
                                       owners[0])
                    private.setdefault((charged, before), (user, f, include, quoted))
                    now = (before, charged)
                if now[1] is not None:
                    opened[now[1]].add(now[0])
                work.append(now)

    def layer(name):
        return layer_of.get(res_owner.get(name, name), TEST)

    errors = []
    for name in sorted(exports):
        src_dir, _, dirs, listed = exports[name]
        if listed is None:
            shown = ", ".join(os.path.relpath(d, source) for d in sorted(dirs.values()))
            errors.append(f"no public headers listed: {name} exports {shown}; add "
                          f"vn_public_headers({name} ...) to {PUBLIC_TABLE} (cmake/"
                          f"gen_public_headers.py writes the table)")
    for (name, h), (user, includer, include, quoted) in sorted(private.items()):
        if name not in public:
            continue
        shown = f'"{include}"' if quoted else f"<{include}>"
        errors.append(f"private header included: {os.path.relpath(includer, source)} "
                      f"({user}, {layer(user)}) includes {shown} = "
                      f"{os.path.relpath(h, source)} of {name}, which is not one of its "
                      f"public headers; list it for {name} in {PUBLIC_TABLE} or include "
                      f"a public one")
    for name in sorted(visible):
        for h in sorted(visible[name] - opened[name]):
            errors.append(f"stale public header: {name} lists "
                          f"{os.path.relpath(h, exports[name][0])}, which no other target "
                          f"includes; remove it from {PUBLIC_TABLE}")
    result = {n: sorted(os.path.relpath(h, exports[n][0]) for h in hs)
              for n, hs in opened.items()}
    return errors, result


def configure(args):
    os.makedirs(args.scratch, exist_ok=True)
    with open(os.path.join(args.scratch, "CMakeGraphVizOptions.cmake"), "w") as f:
        f.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
                "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
    dot = os.path.join(args.scratch, "deps.dot")
    cmd = [args.cmake, "-S", args.source, "-B", args.scratch, f"--graphviz={dot}",
           "-DVN_BUILD_TESTS=ON", "-DVN_BUILD_BENCH=ON", "-DVN_BUILD_FUZZ=ON", "-DVN_BUILD_APP=ON"]
    if args.generator:
        cmd += ["-G", args.generator]
    if args.c_compiler:
        cmd.append(f"-DCMAKE_C_COMPILER={args.c_compiler}")
    if args.cxx_compiler:
        cmd.append(f"-DCMAKE_CXX_COMPILER={args.cxx_compiler}")
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.stdout.write(run.stdout)
        sys.exit(f"layer check: configure of {args.source} failed")
    return dot, os.path.join(args.scratch, "vn_layers", "targets.txt")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source")
    p.add_argument("--scratch")
    p.add_argument("--cmake", default="cmake")
    p.add_argument("--generator")
    p.add_argument("--c-compiler")
    p.add_argument("--cxx-compiler")
    p.add_argument("--dot")
    p.add_argument("--targets")
    args = p.parse_args()
    if args.dot and args.targets:
        dot, targets_file = args.dot, args.targets
    elif args.source and args.scratch:
        dot, targets_file = configure(args)
    else:
        p.error("give --source and --scratch, or --dot and --targets")

    with open(dot) as f:
        edges = parse_dot(f.read())
    with open(targets_file) as f:
        layers, targets = parse_targets(f.read())
    if not layers:
        sys.exit(f"layer check: no layer order in {targets_file}")

    errors = check(layers, targets, edges)
    files_file = os.path.join(os.path.dirname(targets_file), "files.txt")
    includes = None
    if args.source:
        with open(files_file) as f:
            files = parse_files(f.read())
        exports_file = os.path.join(os.path.dirname(targets_file), "exports.txt")
        exports = {}
        if os.path.exists(exports_file):
            with open(exports_file) as f:
                exports = parse_exports(f.read())
        source = os.path.abspath(args.source)
        found, (quoted, bracketed, let_through) = check_includes(
            layers, targets, unexport(files, exports)[0], source)
        errors += found
        errors += check_exports(layers, targets, files, exports, source)[0]
        includes = (f", {quoted} quoted and {bracketed} bracketed includes of our headers "
                    f"({let_through} on the allow list)")
    for e in errors:
        print(e)
    counted = sum(1 for t in targets.values() if t[2] or not in_test_folder(t[1]))
    if errors:
        print(f"layer check: {len(errors)} problem(s); the table is {TABLE_FILE}")
        return 1
    print(f"layer check: {counted} listed targets, {len(targets) - counted} test targets, "
          f"{len(edges)} graph edges{includes or ''}: no cycle, no upward edge"
          f"{' or include' if includes else ''}")
    return 0

if __name__ == "__main__":
    sys.exit(main())
