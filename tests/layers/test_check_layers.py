#!/usr/bin/env python3
"""Rules of cmake/check_layers.py on small hand-written graphs."""

import os
import sys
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


if __name__ == "__main__":
    unittest.main()
