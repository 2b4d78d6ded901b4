#!/usr/bin/env python3
"""Lists the cases of a small build directory as the suite's own checks do, while the log of a run
lies in it: the listing finds the cases and leaves the log as it was.

Usage: tests/scripts/ctest_listing_test.py CTEST [repository root]
"""
import pathlib
import sys
import tempfile
import unittest

CTEST = sys.argv.pop(1)
ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
sys.path.insert(0, str(ROOT / "scripts"))

from ctest_listing import listed_tests  # noqa: E402


class ListingTest(unittest.TestCase):
    def test_the_cases_are_listed_and_the_log_of_the_running_suite_stays(self):
        with tempfile.TemporaryDirectory(prefix="listing test ") as build:
            build = pathlib.Path(build)
            (build / "sub").mkdir()
            (build / "CTestTestfile.cmake").write_text('add_test(first "true")\nsubdirs("sub")\n')
            (build / "sub" / "CTestTestfile.cmake").write_text(
                'add_test(second "true")\nset_tests_properties(second PROPERTIES ENVIRONMENT "A=1")\n')
            log = build / "Testing" / "Temporary" / "LastTest.log"
            log.parent.mkdir(parents=True)
            log.write_text("the suite's own log\n")

            tests = listed_tests(CTEST, str(build))

            self.assertEqual([t["name"] for t in tests], ["first", "second"])
            environment = {p["name"]: p["value"] for p in tests[1]["properties"]}["ENVIRONMENT"]
            self.assertEqual(environment, ["A=1"])
            self.assertEqual(log.read_text(), "the suite's own log\n")
            self.assertEqual(sorted(p.name for p in log.parent.iterdir()), ["LastTest.log"])


if __name__ == "__main__":
    unittest.main()
