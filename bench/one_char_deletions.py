#!/usr/bin/env python3
"""Deletes one character of real files and runs `zarnu metrics` on each copy.

Usage: one_char_deletions.py ZARNU_BINARY WORKDIR COUNT SEED TIMEOUT_S JOBS DIR...

COUNT deletions are drawn with SEED from the .kt, .kts and .java files below
the DIRs (a file, then one of its non-blank characters). Each copy is measured
with a per-run timeout. Printed, one line per run, slowest first: user+system
CPU seconds, status, whether the parser reported an error on standard error
while the status was 0 ("SILENT" - a failure reported as success), the file
and the byte offset deleted. Copies that time out, crash or end silently are
kept under WORKDIR for a closer look. The exit status is 1 when any run
timed out, crashed or ended silently.
"""
import concurrent.futures
import os
import random
import re
import subprocess
import sys

zarnu, work, count, seed, timeout, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
    float(sys.argv[5]), int(sys.argv[6])
dirs = sys.argv[7:]
os.makedirs(work, exist_ok=True)

files = []
for d in dirs:
    for root, _, names in os.walk(d):
        files.extend(os.path.join(root, n) for n in names if n.endswith((".kt", ".kts", ".java")))
files.sort()
rng = random.Random(seed)
cases = []
while len(cases) < count and files:
    path = rng.choice(files)
    data = open(path, "rb").read()
    # Non-blank characters at the start of a UTF-8 sequence.
    places = [i for i, b in enumerate(data) if b not in b" \t\r\n" and (b & 0xC0) != 0x80]
    if not places:
        continue
    at = rng.choice(places)
    end = at + 1
    while end < len(data) and (data[end] & 0xC0) == 0x80:
        end += 1
    cases.append((path, at, data[:at] + data[end:]))

REPORT = re.compile(rb"^line \d+:\d+ ", re.M)


def run(n):
    path, at, text = cases[n]
    copy = os.path.join(work, "%04d_%s" % (n, os.path.basename(path)))
    with open(copy, "wb") as f:
        f.write(text)
    # CPU of the run alone, from time(1) around timeout(1) around the run.
    p = subprocess.run(["/usr/bin/time", "-f", "CPU %U %S", "timeout", "-s", "KILL", str(timeout), zarnu,
                        "metrics", copy], capture_output=True, env=dict(os.environ, ZARNU_LOG="off"))
    times = p.stderr.rstrip().rsplit(b"\n", 1)[-1].split()
    cpu = float(times[1]) + float(times[2])
    status = "timeout" if p.returncode == 137 else p.returncode
    err = p.stderr
    silent = status == 0 and REPORT.search(err) is not None
    if status in (0, 1) and not silent:
        os.remove(copy)
    return cpu, status, silent, path, at


with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    results = list(pool.map(run, range(len(cases))))
bad = 0
for cpu, status, silent, path, at in sorted(results, key=lambda r: -r[0]):
    flag = "SILENT" if silent else ("-" if status in (0, 1) else "FAULT")
    bad += flag != "-"
    print("%8.2f %-7s %-6s %s @%d" % (cpu, status, flag, path, at))
print("runs %d, silent or faulty %d" % (len(results), bad))
sys.exit(1 if bad else 0)
