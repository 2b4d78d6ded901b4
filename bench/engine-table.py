#!/usr/bin/env python3
"""Makes the README's table of the engine benchmark from the output of run-engine-bench.sh.

    bench/run-engine-bench.sh 100000 1000000 --reps=5 --appends=10000 > run.txt
    bench/engine-table.py < run.txt                       # prints the table as markdown
    bench/engine-table.py --readme bench/README.md < run.txt   # puts it into the README

The README has two tables, each between its lines BEGIN and END below: one for a run on a quiet
machine and one for a run with processes spinning beside it (--busy); the run's output says which
it is. Everything in them comes from the run's output, so that no figure is typed by hand; a run
in which a workload failed or the peers read different records makes no table (exit 1, the rows
named).
"""

import re
import sys

BEGIN = "<!-- engine table%s: made by bench/engine-table.py, do not edit -->"
END = "<!-- end of the engine table%s -->"
BUSY_MARK = " beside busy processes"

PEERS = ["eng-shr", "eng-exc", "sqlite", "floor"]
RATIOS = ["shr/sql", "exc/sql", "shr/flr", "exc/flr"]
UNITS = {"f1": "ms", "f1-20": "ms", "f1-open-20": "ms", "f1-open-6": "ms", "o-cold": "ms", "o-warm": "ms", "o-each-cold": "ms", "o-each-warm": "ms",
         "o-each-reopen": "ms", "b MB": "MB"}


def parse(lines):
    run = {"sizes": []}
    size = None
    for line in lines:
        line = line.rstrip("\n")
        meta = re.match(r"^(date|commit|machine|busy|load before|load after|ended): (.*)$", line)
        if meta:
            run[meta.group(1)] = meta.group(2)
            continue
        head = re.match(r"^N = (\d+) records, medians of (\d+) runs(?: \((?:o|o, f1-open): (\d+)\))?, (\d+) appends in g"
                        r"(?:, (\d+) commits in f1)?", line)
        if head:
            size = {"n": int(head.group(1)), "reps": int(head.group(2)),
                    "open reps": int(head.group(3) or head.group(2)),
                    "appends": int(head.group(4)), "commits": int(head.group(5) or 1000), "rows": []}
            run["sizes"].append(size)
            continue
        if size is None or "|" not in line or line.lstrip().startswith("eng-shr"):
            continue
        left, shr_exc, flr, check = [part.strip() for part in line.split("|")]
        name = "b MB" if left.startswith("b MB") else left.split()[0]
        values = left[len(name):].split()
        if len(values) != 4:
            sys.exit("engine-table: cannot read the row: " + line)
        size["rows"].append({"name": name, "times": values,
                             "ratios": shr_exc.split() + flr.split(),
                             "checksums": "" if name == "b MB" else check})
    for key in ("date", "commit", "machine", "load before", "load after"):
        if key not in run:
            sys.exit("engine-table: the run's output has no '%s:' line" % key)
    if not run["sizes"]:
        sys.exit("engine-table: the run's output has no table")
    unsound = ["%s at %s records (%s)" % (row["name"], grouped(s["n"]), row["checksums"])
               for s in run["sizes"] for row in s["rows"] if row["name"] != "b MB" and row["checksums"] != "equal"]
    if unsound:
        sys.exit("engine-table: the run is not whole: " + "; ".join(unsound))
    return run


def grouped(n):
    return "{:,}".format(n)


def table(run):
    sizes = run["sizes"]
    reps = sorted({s["reps"] for s in sizes})
    open_reps = sorted({s["open reps"] for s in sizes})
    appends = sorted({s["appends"] for s in sizes})
    commits = sorted({s["commits"] for s in sizes})
    out = []
    ended = " to " + run["ended"] if "ended" in run else ""
    beside = " with %s processes spinning beside it" % busy(run) if busy(run) else ""
    out.append("Run of %s%s at commit %s, %s%s; load average (1, 5, 15 minutes) %s before the "
               "run and %s after it. Medians of %s runs%s; g appends %s records a run, f1 commits %s "
               "updates."
               % (run["date"], ended, run["commit"], run["machine"], beside, run["load before"],
                  run["load after"], " and ".join(map(str, reps)),
                  "" if open_reps == reps else " (of o and f1-open: %s)" % " and ".join(map(str, open_reps)),
                  " and ".join(grouped(a) for a in appends), " and ".join(grouped(c) for c in commits)))
    out.append("")
    out.append("| workload | records | unit | engine shared | engine exclusive | SQLite tuned | floor "
               "| shared / SQLite | exclusive / SQLite | shared / floor | exclusive / floor | checksums |")
    out.append("|---|--:|---|--:|--:|--:|--:|--:|--:|--:|--:|---|")
    names = []
    for s in sizes:
        for row in s["rows"]:
            if row["name"] not in names:
                names.append(row["name"])
    for name in names:
        for s in sizes:
            for row in s["rows"]:
                if row["name"] != name:
                    continue
                label = "b peak memory" if name == "b MB" else name
                out.append("| %s | %s | %s | %s | %s | %s |" % (
                    label, grouped(s["n"]), UNITS.get(name, "s"), " | ".join(row["times"]),
                    " | ".join(row["ratios"]), row["checksums"]))
    return "\n".join(out) + "\n"


def busy(run):
    return int(run.get("busy", "0").split()[0])


def into_readme(path, run):
    with open(path, encoding="utf-8") as f:
        readme = f.read()
    mark = BUSY_MARK if busy(run) else ""
    begin, end_line = BEGIN % mark, END % mark
    start, end = readme.find(begin), readme.find(end_line)
    if start < 0 or end < start:
        sys.exit("engine-table: %s has no table markers '%s'" % (path, begin))
    readme = readme[:start + len(begin)] + "\n" + table(run) + readme[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(readme)


def main():
    args = sys.argv[1:]
    run = parse(sys.stdin)
    if args[:1] == ["--readme"] and len(args) == 2:
        into_readme(args[1], run)
    elif args:
        sys.exit("usage: engine-table.py [--readme README.md] < run-output")
    else:
        sys.stdout.write(table(run))


if __name__ == "__main__":
    main()
