#!/usr/bin/env python3
"""Fails when a source file includes a folder it may not depend on.

The layers are those of platform/README.md: program above library above platform, and inside
platform, library and program each folder above the ones it names below (BELOW). Qt headers belong to
platform/qt alone; the helpers in platform/qt/testing belong to the tests.
Usage: scripts/check-layers.py [repository root]   (exit 1 and one line per fault)
"""
import pathlib
import re
import sys

# What each folder of a layer may include of that layer besides itself.
PLATFORM_BELOW = {
    "core": set(),
    "sys": {"core"},
    "threads": {"core"},
    "gfx": {"core"},
    "db": {"core", "sys", "threads"},
    "events": {"core", "sys", "threads"},
    "gui": {"core", "sys", "threads", "events", "gfx"},
    "print": {"core", "sys", "threads", "events", "gfx", "gui"},
    "qt": {"core", "sys", "threads", "events", "gfx", "gui", "print"},
}
LIBRARY_BELOW = {
    "base": set(),
    "dialogs": {"base"},
    "controls": {"base", "dialogs"},
    "bars": {"base", "dialogs", "controls"},
    "data": {"base", "dialogs", "controls", "bars"},
    "browse": {"base", "dialogs", "controls", "bars", "data"},
    "tabs": {"base", "dialogs", "controls", "bars", "data"},
    "textmode": {"base", "dialogs", "controls", "bars", "data", "browse", "tabs"},
    "application": {"base", "dialogs", "controls", "bars", "data", "browse", "tabs", "textmode"},
}
PROGRAM_BELOW = {
    "services": set(),
    "forms": {"services"},
    "output": {"services", "forms"},
    "masterdata": {"services", "forms", "output"},
    "requests": {"services", "forms"},
    "shell": {"services", "forms", "output", "masterdata", "requests"},
}
BELOW = {"platform": PLATFORM_BELOW, "library": LIBRARY_BELOW, "program": PROGRAM_BELOW}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")


def faults_in(root: pathlib.Path, path: pathlib.Path):
    rel = path.relative_to(root).as_posix()
    parts = rel.split("/")
    top = parts[0]
    area = parts[1] if top in BELOW and len(parts) > 2 else None
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        quote, target = m.groups()
        where = f"{rel}:{number}: includes {target}"
        if quote == "<":
            if QT_HEADER.match(target) and not rel.startswith("platform/qt/"):
                yield f"{where}: Qt is included only in platform/qt"
            continue
        target_top = target.split("/")[0]
        if target.startswith("platform/qt/testing/") and top != "tests" and not rel.startswith("platform/qt/testing/"):
            yield f"{where}: the Qt test helpers are for tests only"
        if top == "platform" and target_top in ("library", "program"):
            yield f"{where}: the platform never includes the layers above it"
        elif top == "library" and target_top == "program":
            yield f"{where}: the library never includes the program"
        elif area and target_top == top:
            target_area = target.split("/")[1]
            if target_area != area and target_area not in BELOW[top].get(area, set()):
                yield f"{where}: {top}/{area} lies below {top}/{target_area}"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    for folder in ("platform", "library", "program", "tests", "bench"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                faults.extend(faults_in(root, path))
    for top, below in BELOW.items():
        unknown = sorted(p.name for p in (root / top).iterdir() if p.is_dir() and p.name not in below)
        faults.extend(f"{top}/{name}: a folder with no place in scripts/check-layers.py" for name in unknown)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
