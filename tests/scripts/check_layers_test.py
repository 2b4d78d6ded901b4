#!/usr/bin/env python3
"""Runs scripts/check-layers.py over small trees with one planted include each.

Usage: tests/scripts/check_layers_test.py [repository root]
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = ROOT / "scripts" / "check-layers.py"

# (file planted, the include it holds, the fault reported or None for a clean tree)
CASES = [
    ("library/dialogs/vkDialog.cpp", "library/application/vkApp.h",
     "library/dialogs lies below library/application"),
    ("library/controls/vkSLE.cpp", "library/tabs/vkTabPage.h", "library/controls lies below library/tabs"),
    ("library/data/vkSdiView.h", "library/browse/vkSearchWin.h", "library/data lies below library/browse"),
    ("library/browse/vkBrowse.cpp", "library/tabs/vkTabPage.h", "library/browse lies below library/tabs"),
    ("library/base/conversions.cpp", "library/dialogs/vkDialog.h", "library/base lies below library/dialogs"),
    ("library/application/vkApp.cpp", "library/textmode/vkCrt.h", None),
    ("library/tabs/vkTabPage.cpp", "library/data/record_cycle.h", None),
    ("library/dialogs/vkDialog.cpp", "library/base/Null.h", None),
    ("library/base/Null.cpp", "program/shell/startup.h", "the library never includes the program"),
    ("program/forms/record_window.cpp", "library/application/vkApp.h", None),
    ("program/services/settings.cpp", "program/shell/startup.h", "program/services lies below program/shell"),
    ("platform/gui/window.cpp", "platform/print/printer.h", "platform/gui lies below platform/print"),
]


def plant(tree: pathlib.Path, rel: str, include: str):
    path = tree / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(f'#include "{include}"\n')


def run(tree: pathlib.Path):
    return subprocess.run([sys.executable, str(SCRIPT), str(tree)], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_each_planted_include(self):
        for rel, include, fault in CASES:
            with self.subTest(file=rel, include=include), tempfile.TemporaryDirectory() as tmp:
                tree = pathlib.Path(tmp)
                for top in ("platform", "library", "program"):
                    (tree / top).mkdir()
                plant(tree, rel, include)
                result = run(tree)
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(f"{rel}:1: includes {include}: {fault}", result.stdout)

    def test_a_library_folder_without_a_place_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = pathlib.Path(tmp)
            for top in ("platform", "program"):
                (tree / top).mkdir()
            plant(tree, "library/extras/thing.cpp", "library/base/Null.h")
            result = run(tree)
            self.assertEqual(result.returncode, 1)
            self.assertIn("library/extras: a folder with no place in scripts/check-layers.py", result.stdout)


if __name__ == "__main__":
    unittest.main()
