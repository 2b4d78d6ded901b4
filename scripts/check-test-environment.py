#!/usr/bin/env python3
"""Fails when a test case registered with ctest lacks a variable its environment must hold.

The cases of each test executable are found when ctest runs, and their environment is set on
them then; a list handed on the wrong way reaches the cases with only its first variable.
Usage: scripts/check-test-environment.py CTEST BUILD_DIR NAME=VALUE...   (exit 1 and one line per fault)
"""
import sys

from ctest_listing import listed_tests


def main(ctest: str, build: str, required: list[str]) -> int:
    faults = 0
    cases = 0
    for test in listed_tests(ctest, build):
        command = test.get("command", [])
        if not any(arg.startswith("--gtest_filter=") for arg in command):
            continue
        cases += 1
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = properties.get("ENVIRONMENT", [])
        for variable in required:
            if variable not in environment:
                print(f"{test['name']}: {variable} missing from its environment {environment}")
                faults += 1
    if not cases:
        print("no test case found")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
