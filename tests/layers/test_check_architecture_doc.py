#!/usr/bin/env python3
"""Rules of cmake/check_architecture_doc.py on a small hand-written table and target list."""

import os
import subprocess
import sys
import tempfile
import unittest

CMAKE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")
sys.path.insert(0, CMAKE_DIR)
import check_architecture_doc as doc  # noqa: E402

TARGETS_TXT = """#layers libs platform frameworks app_model controllers view_models main
vn_image\tSTATIC_LIBRARY\tsrc/libs/image\tlibs
vn_auth\tSTATIC_LIBRARY\tsrc/app/code/model/account/auth\tapp_model
vn_auth_startup\tSTATIC_LIBRARY\tsrc/app/code/model/account/auth\tmain
vn_sim_hid\tSTATIC_LIBRARY\tsrc/sim\tsim
vn_device_vm\tSTATIC_LIBRARY\tsrc/app/code/view_model/device\tview_models
vn_device_vm_resources_1\tOBJECT_LIBRARY\tsrc/app/code/view_model/device\t
vn_test_support\tSTATIC_LIBRARY\ttests/common\t
test_image\tEXECUTABLE\ttests/libs/image\t
"""

HEAD = """# Architecture

## Folders and targets

| folder | target(s) | layer | purpose |
|---|---|---|---|
"""

ROWS = [
    "| `src/libs/image` | `vn_image` | libs | images |",
    "| `src/app/code/model/account/auth` | `vn_auth`, `vn_auth_startup` (main) | app_model | sign-in; its step |",
    "| `src/sim` | `vn_sim_hid` (a `VnSimHidDevice`) | sim | simulated devices |",
    "| `src/app/code/view_model/device` | `vn_device_vm` | view_models | the camera list |",
    "| `tests/common` | `vn_test_support` | tests | helpers |",
    "| `tests` (mirrors `src/`) | `test_*`, `*_test` | tests | unit tests |",
    "| `fuzz` | `*_fuzz` | tests | fuzz targets |",
]

FOLDERS = {
    "src/libs/image", "src/app/code/model/account/auth", "src/sim", "src/app/code/view_model/device",
    "tests", "tests/common", "fuzz", "src/app/code/view_model",
}


FOLDER_LAYERS = """
Folder layers:

| folder | layer |
|---|---|
| `src/libs` | libs |
| `src/sim` | sim |
| `src/app/code` | app_model |
| `src/app/code/view_model` | view_models |
"""


def document(rows):
    return HEAD + "\n".join(rows) + "\n" + FOLDER_LAYERS + "\n## Next\n\n| a | b |\n|---|---|\n| x | y |\n"


def run(rows, targets_txt=TARGETS_TXT):
    layers, targets = doc.parse_targets(targets_txt)
    text = document(rows)
    return doc.check(layers, targets, doc.parse_table(text), lambda f: f in FOLDERS, doc.parse_folder_layers(text))


def replaced(index, row):
    rows = list(ROWS)
    rows[index] = row
    return rows


class Rules(unittest.TestCase):
    def test_matching_table_passes(self):
        self.assertEqual(run(ROWS), [])

    def test_each_difference_is_named(self):
        cases = [
            ("missing row", ROWS[:3] + ROWS[4:],
             ["missing: `vn_device_vm` (view_models), defined in `src/app/code/view_model/device`"]),
            ("stale row", ROWS + ["| `src/app/code/view_model` | (to come) | view_models | the view models |"],
             ["(src/app/code/view_model): the row names no target"]),
            ("duplicated row", ROWS + [ROWS[0]],
             ["folder `src/libs/image` is listed twice (line 7)", "`vn_image` is named twice (line 7)"]),
            ("target named in two rows", ROWS + ["| `src/app/code/view_model` | `vn_device_vm` | view_models | x |"],
             ["`vn_device_vm` is named twice"]),
            ("folder that does not exist", replaced(0, "| `src/libs/picture` | `vn_image` | libs | images |"),
             ["folder `src/libs/picture` does not exist", "`vn_image` is defined in `src/libs/image`, not in `src/libs/picture`"]),
            ("target that does not exist", replaced(0, "| `src/libs/image` | `vn_image`, `vn_gone` | libs | x |"),
             ["`vn_gone` is not a target of ours"]),
            ("test target in a src row", replaced(0, "| `src/libs/image` | `vn_image`, `test_image` | libs | x |"),
             ["`test_image` is not a target of ours"]),
            ("wrong layer", replaced(0, "| `src/libs/image` | `vn_image` | platform | x |"),
             ["`vn_image` has layer libs in cmake/VnLayers.cmake, the table says platform",
              "the row's layer is platform, the folder's is libs"]),
            ("missing layer note", replaced(1, "| `src/app/code/model/account/auth` | `vn_auth`, `vn_auth_startup` | app_model | x |"),
             ["`vn_auth_startup` has layer main in cmake/VnLayers.cmake, the table says app_model"]),
            ("test folder that does not exist", ROWS + ["| `bench/<area>` | `*_bench` | tests | benchmarks |"],
             ["folder `bench/<area>` does not exist"]),
            ("test name that does not exist", replaced(4, "| `tests/common` | `vn_test_support`, `vn_gone` | tests | x |"),
             ["`vn_gone` is not a target under `tests/common`"]),
            ("test folder with a layer", replaced(4, "| `tests/common` | `vn_test_support` | main | x |"),
             ["has layer tests, not 'main'"]),
            ("row layer not the folder's",
             replaced(1, "| `src/app/code/model/account/auth` | `vn_auth` (app_model), `vn_auth_startup` | main | x |"),
             ["the row's layer is main, the folder's is app_model"]),
        ]
        for what, rows, expected in cases:
            with self.subTest(what):
                errors = run(rows)
                for e in expected:
                    self.assertTrue(any(e in x for x in errors), (e, errors))
                self.assertEqual(len(errors), len(expected), errors)

    def test_folder_layer(self):
        layers = doc.parse_folder_layers(document(ROWS))
        cases = [
            ("src/libs/image", "libs"),
            ("src/app/code/model/account/auth", "app_model"),
            ("src/app/code/view_model/device", "view_models"),
            ("src/app/code/view_model_old", "app_model"),
            ("src/app/code/view_model/device/startup", "main"),
            ("src/app/code/view_model/device_extras_startup", "main"),
            ("src/elsewhere", None),
        ]
        for folder, layer in cases:
            with self.subTest(folder):
                self.assertEqual(doc.folder_layer(folder, layers), layer)

    def test_notes_in_brackets_are_not_targets(self):
        names = doc.parse_names("`vntp` (shared), `vn_devsim` (program `vn-devsim`), `vn_x` (`x.so`, libs)",
                                {"libs", "main"})
        self.assertEqual(names, [("vntp", None), ("vn_devsim", None), ("vn_x", "libs")])

    def test_program_exit_code(self):
        with tempfile.TemporaryDirectory() as tmp:
            for f in FOLDERS:
                os.makedirs(os.path.join(tmp, f), exist_ok=True)
            targets = os.path.join(tmp, "targets.txt")
            with open(targets, "w") as f:
                f.write(TARGETS_TXT)
            for rows, code in ((ROWS, 0), (ROWS[1:], 1)):
                path = os.path.join(tmp, "ARCHITECTURE.md")
                with open(path, "w") as f:
                    f.write(document(rows))
                run_ = subprocess.run([sys.executable, os.path.join(CMAKE_DIR, "check_architecture_doc.py"),
                                       "--doc", path, "--targets", targets, "--source", tmp],
                                      stdout=subprocess.PIPE, text=True)
                self.assertEqual(run_.returncode, code, run_.stdout)
        self.assertIn("`vn_image`", run_.stdout)


if __name__ == "__main__":
    unittest.main()
