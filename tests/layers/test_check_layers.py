#!/usr/bin/env python3
"""Rules of cmake/check_layers.py on small hand-written graphs."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import check_layers  # noqa: E402

LAYERS = ["libs", "platform", "frameworks", "app_model", "controllers", "view_models", "main"]

# name: (type, folder, layer)
TARGETS = {
    "plain": ("STATIC_LIBRARY", "src/libs/image", "libs"),
    "os": ("STATIC_LIBRARY", "src/platform/os/usb", "platform"),
    "os_select": ("STATIC_LIBRARY", "src/platform/os/common", "platform"),
    "simdev": ("STATIC_LIBRARY", "src/sim/hid", "sim"),
    "fw": ("STATIC_LIBRARY", "src/frameworks/qt/tool", "frameworks"),
    "model": ("STATIC_LIBRARY", "src/app/code/model/device", "app_model"),
    "model2": ("STATIC_LIBRARY", "src/app/code/model/setting", "app_model"),
    "model3": ("STATIC_LIBRARY", "src/app/code/language", "app_model"),
    "ctrl": ("STATIC_LIBRARY", "src/app/code/controller/device", "controllers"),
    "vm": ("STATIC_LIBRARY", "src/app/code/view_model", "view_models"),
    "vm_resources_1": ("OBJECT_LIBRARY", "src/app/code/view_model", ""),
    "prog": ("EXECUTABLE", "src/app/code/main", "main"),
    "test_x": ("EXECUTABLE", "tests/app/x", ""),
    "test_support": ("STATIC_LIBRARY", "tests/common", ""),
    "bench_x": ("EXECUTABLE", "bench/app", ""),
}

CLEAN = [
    ("os", "plain"), ("fw", "os"), ("fw", "plain"), ("model", "fw"), ("model", "model2"),
    ("ctrl", "model"), ("vm", "ctrl"), ("vm_resources_1", "Qt6::Core"), ("prog", "vm"),
    ("prog", "simdev"), ("os_select", "simdev"), ("simdev", "os"), ("simdev", "plain"),
    ("test_x", "prog"), ("test_x", "test_support"), ("test_support", "Qt6::Test"),
    ("bench_x", "simdev"), ("model", "Qt6::Core"), ("plain", "m"),
]


def run(edges, targets=None):
    return check_layers.check(LAYERS, targets or TARGETS, edges)


class Rules(unittest.TestCase):
    def test_clean_graph_passes(self):
        self.assertEqual(run(CLEAN), [])

    def test_each_fault_is_reported(self):
        cases = [
            ("lower links higher", [("fw", "model")], "upward edge: fw (frameworks) -> model (app_model)"),
            ("plain lib links platform", [("plain", "os")], "upward edge: plain (libs) -> os (platform)"),
            ("model links view model", [("model", "vm")], "upward edge: model (app_model) -> vm (view_models)"),
            ("through a Qt resource library", [("vm_resources_1", "prog")], "upward edge: vm (view_models) -> prog (main)"),
            ("framework links simulator", [("fw", "simdev")], "simulator linked: fw (frameworks) -> simdev (sim)"),
            ("library links test code", [("model", "test_support")], "test target linked: model (app_model) -> test_support"),
            ("two-library cycle", [("model", "model2"), ("model2", "model")], "cycle: model -> model2 -> model"),
            ("three-library cycle", [("model2", "model3"), ("model3", "model")], "cycle: model -> model2 -> model3 -> model"),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                errors = run(CLEAN + extra)
                self.assertTrue(any(e.startswith(expected) for e in errors), errors)

    def test_unlisted_target_names_the_table(self):
        targets = dict(TARGETS, vn_new=("STATIC_LIBRARY", "src/app/code/main/startup", ""))
        errors = run(CLEAN + [("prog", "vn_new")], targets)
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("vn_new", errors[0])
        self.assertIn("src/app/code/main/startup/CMakeLists.txt", errors[0])
        self.assertIn("add vn_layer(vn_new <layer>) to cmake/VnLayers.cmake", errors[0])

    def test_unknown_layer_name(self):
        targets = dict(TARGETS, odd=("STATIC_LIBRARY", "src/odd", "middleware"))
        self.assertTrue(any(e.startswith("unknown layer: odd") for e in run(CLEAN, targets)))

    def test_dot_parsing(self):
        dot = '''digraph "x" {
subgraph clusterLegend {
  legendNode0 [ label = "Executable", shape = egg ];
  legendNode0 -> legendNode1 [ style = solid ];
}
    "node0" [ label = "prog", shape = egg ];
    "node1" [ label = "Qt6::Core", shape = doubleoctagon ];
    "node0" -> "node1" [ style = dotted ] // prog -> Qt6::Core
    "node2" [ label = "fw", shape = octagon ];
    "node2" -> "node1"  // fw -> Qt6::Core
    "node0" -> "node2" [ style = dashed ] // prog -> fw
}
'''
        self.assertEqual(check_layers.parse_dot(dot), [("prog", "Qt6::Core"), ("fw", "Qt6::Core"), ("prog", "fw")])

    def test_target_list_parsing(self):
        text = "#layers libs platform\nvn_a\tSTATIC_LIBRARY\tsrc/a\tlibs\nt\tEXECUTABLE\ttests/a\t\n"
        layers, targets = check_layers.parse_targets(text)
        self.assertEqual(layers, ["libs", "platform"])
        self.assertEqual(targets, {"vn_a": ("STATIC_LIBRARY", "src/a", "libs"), "t": ("EXECUTABLE", "tests/a", "")})


# A small tree for the include pass: target: the files in its folder (TARGETS' folders).
TREE = {
    "plain": {"plain.h": "", "plain.c": '#include "plain.h"\n#include <string.h>\n'},
    "os": {"VnOs.h": '#include "plain.h"\n'},
    "os_select": {"VnSelect.cpp": '#include "VnSimDev.h"\n'},
    "simdev": {"VnSimDev.h": '#include "VnOs.h"\n'},
    "fw": {"VnFw.h": '#include <QObject>\n#include "VnOs.h"\n',
           "VnFw.cpp": '#include "VnFw.h"\n#include <plain.h>\n#include "plain.h"\n'},
    "model": {"VnModel.h": '#include "VnFw.h"\n#include "VnSetting.h"\n#include "ui_model.h"\n',
              "VnModel.cpp": '#include "VnModel.h"\n#include "no_such_header.h"\n'
                             '#include <vector>\n#include "moc_VnModel.cpp"\n'},
    "model2": {"VnSetting.h": ""},
    "vm": {"VnVm.h": '#include "VnModel.h"\n'},
    "prog": {"main.cpp": '#include "VnVm.h"\n#include "VnSimDev.h"\n'},
    "test_support": {"VnTestSupport.h": '#include "VnVm.h"\n'},
}
UNLISTED = {"VnModel.h"}  # found by its folder, as headers that no target lists


def make_tree(root, extra=None):
    """Writes TREE (plus {target: {file: text}}) under root; the files list as the configure
    writes it: every target's include path holds every folder, so any include resolves."""
    tree = {t: dict(fs) for t, fs in TREE.items()}
    for t, fs in (extra or {}).items():
        for name, text in fs.items():
            tree[t][name] = tree[t].get(name, "") + text
    folders = {t: os.path.join(root, TARGETS[t][1]) for t in tree}
    files = {}
    for t, fs in tree.items():
        os.makedirs(folders[t], exist_ok=True)
        for name, text in fs.items():
            with open(os.path.join(folders[t], name), "w") as f:
                f.write(text)
        sources = [os.path.join(folders[t], n) for n in sorted(fs) if n not in UNLISTED]
        files[t] = (folders[t], os.path.join(root, "build", t), sources,
                    sorted(folders.values()), [folders[t]])
    return files


def run_includes(extra=None, allowed=None):
    with tempfile.TemporaryDirectory() as root:
        files = make_tree(root, extra)
        return check_layers.check_includes(LAYERS, TARGETS, files, root, ("src", "tests"),
                                           allowed or {})


class Includes(unittest.TestCase):
    def test_clean_tree_passes(self):
        errors, counts = run_includes()
        self.assertEqual(errors, [])
        # Quoted includes in the tree, bracketed ones of our headers (<plain.h>), allowed.
        self.assertEqual(counts, [17, 1, 0])

    def test_each_fault_is_reported(self):
        fw = "src/frameworks/qt/tool/VnFw.cpp (fw, frameworks)"
        model = "src/app/code/model/device/VnModel.cpp (model, app_model)"
        cases = [
            ("framework includes a model header", {"fw": {"VnFw.cpp": '#include "VnModel.h"\n'}},
             f'upward include: {fw} includes "VnModel.h" = src/app/code/model/device/VnModel.h '
             f"of model (app_model)"),
            ("by a relative path", {"plain": {"plain.c": '#include "../../platform/os/usb/VnOs.h"\n'}},
             'upward include: src/libs/image/plain.c (plain, libs) includes '
             '"../../platform/os/usb/VnOs.h" = src/platform/os/usb/VnOs.h of os (platform)'),
            ("bracketed", {"fw": {"VnFw.cpp": "#include <VnVm.h>\n"}},
             f"upward include: {fw} includes <VnVm.h> = src/app/code/view_model/VnVm.h of vm"),
            ("from a header no target lists", {"model": {"VnModel.h": '#include "VnVm.h"\n'}},
             'upward include: src/app/code/model/device/VnModel.h (model, app_model) includes '
             '"VnVm.h"'),
            ("model includes a simulator", {"model": {"VnModel.cpp": '#include "VnSimDev.h"\n'}},
             f'simulator header included: {model} includes "VnSimDev.h" = src/sim/hid/VnSimDev.h '
             f"of simdev (sim)"),
            ("product code includes a test header",
             {"model": {"VnModel.cpp": '#include "VnTestSupport.h"\n'}},
             f'test header included: {model} includes "VnTestSupport.h" = '
             f"tests/common/VnTestSupport.h of test_support, which is defined under tests/common"),
            ("plain library includes Qt", {"plain": {"plain.c": "#include <QString>\n"}},
             "Qt in a plain library: src/libs/image/plain.c (plain, libs) includes <QString>"),
            ("plain library includes a Qt module header", {"plain": {"plain.h": "#include <QtCore/qstring.h>\n"}},
             "Qt in a plain library: src/libs/image/plain.h (plain, libs) includes <QtCore/qstring.h>"),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                errors, _ = run_includes(extra)
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(expected), errors)

    def test_allow_list(self):
        extra = {"fw": {"VnFw.cpp": '#include "VnModel.h"\n'}}
        key = ("src/frameworks/qt/tool/VnFw.cpp", "VnModel.h")
        errors, counts = run_includes(extra, {key: "kept until the model moves"})
        self.assertEqual((errors, counts[2]), ([], 1))
        errors, _ = run_includes(None, {key: "kept until the model moves"})
        self.assertEqual(len(errors), 1, errors)
        self.assertTrue(errors[0].startswith(
            'stale allowed include: src/frameworks/qt/tool/VnFw.cpp no longer includes "VnModel.h"'),
            errors)

    def test_file_list_parsing(self):
        text = "vn_a\t/s/src/a\t/b/src/a\tA.h;sub/A.cpp;/b/src/a/gen.cpp\t/s/src/a;/usr/include/qt6\t/s/src/a\n"
        self.assertEqual(check_layers.parse_files(text), {"vn_a": (
            "/s/src/a", "/b/src/a", ["/s/src/a/A.h", "/s/src/a/sub/A.cpp", "/b/src/a/gen.cpp"],
            ["/s/src/a", "/usr/include/qt6"], ["/s/src/a"])})



# Exports: plain lets its users include plain.h and, through it, plain_detail.h.
EXPORT_TREE = {
    "plain": {"plain.h": '#include "plain_detail.h"\n#include <string.h>\n', "plain_detail.h": "",
              "plain_private.h": "", "plain.c": '#include "plain.h"\n#include "plain_private.h"\n'},
    "fw": {"VnFw.cpp": '#include "plain.h"\n#include <QObject>\n'},
    "test_x": {"x_test.cpp": "#include <plain.h>\n"},
}


def run_exports(extra=None, listed=("plain.h", "plain_detail.h")):
    """check_exports on EXPORT_TREE (plus {target: {file: text}}): plain's folder reaches its
    users as a folder of links, its own include path keeps the source folder."""
    with tempfile.TemporaryDirectory() as root:
        links = os.path.join(root, "build", "vn_public", "plain")
        plain_dir = os.path.join(root, TARGETS["plain"][1])
        link_dir = os.path.join(links, TARGETS["plain"][1])
        files = {}
        for t, fs in EXPORT_TREE.items():
            folder = os.path.join(root, TARGETS[t][1])
            os.makedirs(folder, exist_ok=True)
            for name, text in fs.items():
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text + (extra or {}).get(t, {}).get(name, ""))
            path = [plain_dir] if t == "plain" else [link_dir, "/usr/include"]
            files[t] = (folder, os.path.join(root, "build", t),
                        [os.path.join(folder, n) for n in sorted(fs)], path, [folder])
        exports = {"plain": (plain_dir, links, {link_dir: plain_dir},
                             None if listed is None else list(listed))}
        return check_layers.check_exports(LAYERS, TARGETS, files, exports, root)


class Exports(unittest.TestCase):
    def test_clean_tree_passes(self):
        errors, needed = run_exports()
        self.assertEqual(errors, [])
        self.assertEqual(needed, {"plain": ["plain.h", "plain_detail.h"]})

    def test_each_fault_is_reported(self):
        cases = [
            ("planted private include", {"fw": {"VnFw.cpp": '#include "plain_private.h"\n'}},
             ("plain.h", "plain_detail.h"),
             'private header included: src/frameworks/qt/tool/VnFw.cpp (fw, frameworks) includes '
             '"plain_private.h" = src/libs/image/plain_private.h of plain, which is not one of '
             "its public headers"),
            ("through a public header", {"plain": {"plain.h": '#include "plain_private.h"\n'}},
             ("plain.h", "plain_detail.h"),
             'private header included: src/libs/image/plain.h (fw, frameworks) includes '
             '"plain_private.h" = src/libs/image/plain_private.h of plain'),
            ("a header only its own folder sees", {}, ("plain.h",),
             'private header included: src/libs/image/plain.h (fw, frameworks) includes '
             '"plain_detail.h" = src/libs/image/plain_detail.h of plain'),
            ("stale", {}, ("plain.h", "plain_detail.h", "plain_private.h"),
             "stale public header: plain lists plain_private.h, which no other target includes"),
            ("no row", {}, None, "no public headers listed: plain exports src/libs/image"),
        ]
        for what, extra, listed, expected in cases:
            with self.subTest(what):
                errors, _ = run_exports(extra, listed)
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(expected), errors)

    def test_export_list_parsing(self):
        text = ("vn_a\t/s/src/a\t/b/vn_public/vn_a\t/b/vn_public/vn_a/src/a=/s/src/a\t+A.h;sub/B.h\n"
                "vn_b\t/s/src/b\t/b/vn_public/vn_b\t/b/vn_public/vn_b/src/b=/s/src/b\t-\n")
        self.assertEqual(check_layers.parse_exports(text), {
            "vn_a": ("/s/src/a", "/b/vn_public/vn_a", {"/b/vn_public/vn_a/src/a": "/s/src/a"},
                     ["A.h", "sub/B.h"]),
            "vn_b": ("/s/src/b", "/b/vn_public/vn_b", {"/b/vn_public/vn_b/src/b": "/s/src/b"}, None)})

    def test_include_path_maps_back_to_the_source(self):
        files = {"u": ("/s/src/u", "/b/u", [], ["/s/src/u", "/b/vn_public/a/src/a", "/usr/include"],
                       ["/b/vn_public/u/src/u"])}
        exports = {"a": ("/s/src/a", "/b/vn_public/a", {"/b/vn_public/a/src/a": "/s/src/a"}, []),
                   "u": ("/s/src/u", "/b/vn_public/u", {"/b/vn_public/u/src/u": "/s/src/u"}, [])}
        self.assertEqual(check_layers.unexport(files, exports), (
            {"u": ("/s/src/u", "/b/u", [], ["/s/src/u", "/s/src/a", "/usr/include"], ["/s/src/u"])},
            {"u": [None, "a", None]}))

if __name__ == "__main__":
    unittest.main()
