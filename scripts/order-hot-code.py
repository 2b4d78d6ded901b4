#!/usr/bin/env python3
"""Writes cmake/hot-code.order: the platform's functions a fresh process runs to open a table with
its twenty indexes, change one record by key, commit and close it, shared and exclusive (the engine
benchmark's f1-open-20, counted by callgrind). The link lays them together (CMakeLists.txt); the
list is sorted by name, so that it changes only where the functions run do.

Run it after changing what those paths call: a name the link no longer finds costs nothing, a new
function missing from the list only lies elsewhere. The benchmark's own code is left out, so that
the ordering serves the engine and not its measurement. Needs valgrind.

    scripts/order-hot-code.py [--build=DIR]
"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORDER = ROOT / "cmake" / "hot-code.order"
RECORDS, SEED, APPENDS, COMMITS = "20000", "20261212", "1000", "10"


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG", "-DVOROVOZ_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "bench_engine"], check=True,
                   stdout=subprocess.DEVNULL)
    return build_dir / "bench" / "bench_engine"


def run(program, workload, folder, round_, wrapper=(), peer="engine-shared"):
    subprocess.run([*wrapper, program, "--run", peer, workload, folder, RECORDS, SEED, APPENDS, COMMITS,
                    round_], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def functions_run(profile, program, seen):
    """Adds the program's functions in the profile to seen, by their linker names."""
    files, names = {}, {}
    in_program = False
    for line in profile.read_text().splitlines():
        if m := re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line):
            kind, key, name = m.groups()
            if name:
                files[key] = name
            if kind == "ob":
                in_program = files[key] == str(program)
        elif m := re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line):
            kind, key, name = m.groups()
            if name:
                names[key] = re.sub(r"'\d+$", "", name)  # callgrind's mark for a recursion level
            if kind == "fn" and in_program:
                seen.add(names[key])


def main():
    if not shutil.which("valgrind"):
        sys.exit("order-hot-code: valgrind is needed (apt-get install valgrind)")
    build_dir = pathlib.Path(sys.argv[1].removeprefix("--build=")) if len(sys.argv) > 1 else ROOT / "build" / "bench"
    program = build(build_dir.resolve()).resolve()
    with tempfile.TemporaryDirectory() as folder:
        run(program, "fill", folder, "0")
        run(program, "indexes-20", folder, "0")
        profile = pathlib.Path(folder) / "callgrind.out"
        seen = set()
        for round_, peer in (("1", "engine-shared"), ("2", "engine-exclusive")):
            run(program, "f1-open-20", folder, round_,
                ("valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={profile}",
                 "--toggle-collect=*firstCommit*"), peer)
            functions_run(profile, program, seen)
    # Only linker names (no "main", no "(below main)"), and none of the benchmark's own namespace.
    order = sorted(n for n in seen if n.startswith("_Z") and "6offers" not in n)
    ORDER.write_text("".join(n + "\n" for n in order))
    print(f"{ORDER.relative_to(ROOT)}: {len(order)} functions")


if __name__ == "__main__":
    main()
