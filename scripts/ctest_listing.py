"""The test cases ctest would run in a build directory, as its JSON listing gives them.

ctest keeps a log of its last run in the Testing folder of the directory it is pointed at, and a
listing is a run of its own: pointed at the build directory, it writes its three lines over the log
of the suite that is running it. It is pointed instead at a temporary directory that takes the build
directory in as its one subdirectory, so that the cases are the same and the log lands there.
"""
import json
import subprocess
import tempfile
from pathlib import Path


def listed_tests(ctest: str, build: str) -> list:
    with tempfile.TemporaryDirectory(prefix="ctest-listing-") as outside:
        build_dir = str(Path(build).resolve()).replace("\\", "/").replace('"', '\\"')
        Path(outside, "CTestTestfile.cmake").write_text(f'subdirs("{build_dir}")\n')
        listing = subprocess.run([ctest, "--test-dir", outside, "--show-only=json-v1"],
                                 check=True, capture_output=True, text=True).stdout
    return json.loads(listing)["tests"]
