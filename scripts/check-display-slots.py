#!/usr/bin/env python3
"""Fails when a real-display test case registered with ctest runs without a slot of `xdisplay`.

A case is a real-display case when its source file reaches the real-display driver through its
includes, each looked for beside the including file and then from the repository's root, as the
compiler finds them. This is read here independently of the build's own rule.
Usage: scripts/check-display-slots.py CTEST BUILD_DIR SOURCE_DIR   (exit 1 and one line per fault)
"""
import json
import re
import sys
from pathlib import Path

from ctest_listing import listed_tests

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SUITE = re.compile(r'^\s*TEST(?:_F|_P)?\(\s*(\w+)', re.M)


def reaches(path: Path, driver: Path, root: Path, seen: set) -> bool:
    seen.add(path)
    for header in INCLUDE.findall(path.read_text(errors="replace")):
        for base in (path.parent, root):
            found = (base / header).resolve()
            if found.exists():
                break
        else:
            continue
        if found == driver:
            return True
        if found.is_relative_to(root / "tests") and found not in seen and reaches(found, driver, root, seen):
            return True
    return False


def display_suites(root: Path) -> set:
    driver = (root / "tests/display/driver/display_session.h").resolve()
    suites = set()
    for source in (root / "tests").rglob("*.cpp"):
        if reaches(source.resolve(), driver, root, set()):
            suites.update(SUITE.findall(source.read_text(errors="replace")))
    return suites


def suite_of(name: str) -> str:
    return name.split(".", 1)[0].rsplit("/", 1)[-1]


def main(ctest: str, build: str, source: str) -> int:
    suites = display_suites(Path(source).resolve())
    faults = 0
    checked = 0
    for test in listed_tests(ctest, build):
        if suite_of(test["name"]) not in suites:
            continue
        checked += 1
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if "xdisplay" not in json.dumps(properties.get("RESOURCE_GROUPS", [])):
            print(f"{test['name']}: a real-display case without a slot of xdisplay")
            faults += 1
    if not checked:
        print("no real-display case found")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
