#!/usr/bin/env python3
"""Checks the link graph of our CMake targets against the layer table.

Configures the tree in a scratch folder with `cmake --graphviz`, reads the graph and
the target list the configure wrote (<scratch>/vn_layers/targets.txt, from
cmake/VnLayers.cmake) and fails on a cycle among our targets, on an edge from a lower
layer to a higher one, and on a target of ours with no layer. Outside targets (Qt6::,
GTest::, system libraries) are ignored.

    check_layers.py --source <tree> --scratch <folder> [--cmake cmake] [--generator G]
    check_layers.py --dot <deps.dot> --targets <targets.txt>    (no configure)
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


def check(layers, targets, edges):
    """The list of failures, one line each."""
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
        if la == TEST:
            continue
        if lb == TEST:
            errors.append(f"test target linked: {a} ({la}) -> {b}, which is defined under "
                          f"{targets[b][1]}; only tests, benchmarks and fuzz targets may link it")
            continue
        if lb == SIM and la not in SIM_LINKERS:
            errors.append(f"simulator linked: {a} ({la}) -> {b} ({SIM}); only the platform "
                          f"layer, main and tests may link the simulated devices")
            continue
        if rank[lb] > rank[la]:
            errors.append(f"upward edge: {a} ({la}) -> {b} ({lb}); a layer may link only "
                          f"its own and lower layers ({' < '.join(layers)})")

    for cycle in find_cycles({n for e in ours for n in e}, ours):
        errors.append("cycle: " + " -> ".join(cycle))
    return errors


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
    for e in errors:
        print(e)
    counted = sum(1 for t in targets.values() if t[2] or not in_test_folder(t[1]))
    if errors:
        print(f"layer check: {len(errors)} problem(s); the table is {TABLE_FILE}")
        return 1
    print(f"layer check: {counted} listed targets, {len(targets) - counted} test targets, "
          f"{len(edges)} graph edges: no cycle, no upward edge")
    return 0


if __name__ == "__main__":
    sys.exit(main())
