#!/usr/bin/env python3
"""A small run of the engine benchmark through bench/run-engine-bench.sh, and the README's table made
of its output by bench/engine-table.py: every workload of every peer on a few thousand records, one
repetition, so that a change which stops a workload, or makes the peers read different records, is
seen by the suite and not first by the next full run.

Usage: tests/scripts/engine_bench_small_test.py BENCH_ENGINE [repository root]
"""
import pathlib
import resource
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv.pop(1)
ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = ROOT / "bench" / "run-engine-bench.sh"
TABLE = ROOT / "bench" / "engine-table.py"

RECORDS = 3000
# Every row of the README's table, in its order.
ROWS = ["a", "c", "d", "e", "b", "f", "f1", "f1-20", "f1-open-20", "f1-open-6", "g", "o-cold", "o-warm",
        "o-each-cold", "o-each-warm", "o-each-reopen", "b peak memory"]
# Where an update changes a key, the floor, which changes none, has no figure.
FLOORLESS = {"f1-20", "f1-open-20"}
# A time or a peak as the table prints it, zero included.
FIGURE = r"^\d+\.\d+$"


def bench(work: str, *options, file_limit=None):
    def limit():
        if file_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))
    # Two runs of each open and first commit: the second writes over what the first wrote.
    return subprocess.run(["sh", str(SCRIPT), str(RECORDS), "--program=" + PROGRAM, "--reps=1", "--open-runs=2",
                           "--appends=100", "--commits=50", "--dir=" + work, *options],
                          capture_output=True, text=True, preexec_fn=limit)


def table(output: str):
    return subprocess.run([sys.executable, str(TABLE)], input=output, capture_output=True, text=True)


def rows(markdown: str):
    """The cells of each workload's row, by workload."""
    found = {}
    for line in markdown.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 12 and cells[1] == "{:,}".format(RECORDS):
            found[cells[0]] = cells
    return found


class EngineBenchTest(unittest.TestCase):
    def test_every_workload_of_every_peer_runs_and_reads_the_same_records(self):
        with tempfile.TemporaryDirectory(prefix="engine bench ") as work:
            run = bench(work)
            self.assertEqual(run.returncode, 0, run.stderr[-3000:])
            self.assertEqual(list(pathlib.Path(work).iterdir()), [], "the run left its files behind")
        made = table(run.stdout)
        self.assertEqual(made.returncode, 0, made.stderr)
        found = rows(made.stdout)
        self.assertEqual(list(found), ROWS, made.stdout)
        for name, cells in found.items():
            with self.subTest(workload=name):
                times, checksums = cells[3:7], cells[11]
                if name != "b peak memory":
                    self.assertEqual(checksums, "equal")
                # Each peer that ran has a figure; what it is, a zero or a ratio, depends on the
                # machine's load and says nothing of the run's soundness (the floor's e takes under
                # half a millisecond here).
                for peer, time in zip(["engine shared", "engine exclusive", "SQLite", "floor"], times):
                    if peer == "floor" and name in FLOORLESS:
                        self.assertEqual(time, "-")
                    else:
                        self.assertRegex(time, FIGURE, peer)

    def test_a_workload_that_fails_is_named_and_fails_the_run_and_its_table(self):
        # No peer can write a table larger than the file size limit: a fails for each of them, and
        # c, which reads what a wrote, too.
        with tempfile.TemporaryDirectory(prefix="engine bench ") as work:
            run = bench(work, "--only=c", file_limit=64 * 1024)
            self.assertEqual(run.returncode, 1, run.stdout)
            self.assertEqual(list(pathlib.Path(work).iterdir()), [], "the run left its files behind")
        last = run.stderr.strip().splitlines()[-1]
        for workload in ("a", "c"):
            for peer in ("engine-shared", "engine-exclusive", "sqlite", "floor"):
                self.assertIn(" %s %s;" % (workload, peer), last)
        for line in run.stdout.splitlines():
            if line.startswith(("a ", "c ")):
                self.assertTrue(line.endswith("| FAILED"), line)
        made = table(run.stdout)
        self.assertEqual(made.returncode, 1, made.stdout)
        self.assertIn("a at 3,000 records (FAILED)", made.stderr)
        self.assertEqual(made.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
