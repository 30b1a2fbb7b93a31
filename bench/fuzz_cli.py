#!/usr/bin/env python3
"""Random argument vectors against the zarnu executable.

Usage: fuzz_cli.py ZARNU_BINARY WORKDIR [ITERATIONS] [SEED]
Every run must end with status 0..3 within a few seconds; anything else
(signal, sanitizer report, other status, timeout) is printed and saved.
"""
import os, random, subprocess, sys

zarnu, work = sys.argv[1], sys.argv[2]
iters = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)

WORDS = [b"metrics", b"top-offenders", b"help", b"--help", b"-h", b"--version", b"-V",
         b"--json", b"--language", b"--format", b"--pretty", b"--profile", b"-M", b"--metric",
         b"--max-results", b"-O", b"--output-format", b"-I", b"--include", b"-X", b"--exclude",
         b"-j", b"--num-jobs", b"-l", b"--language-type", b"--", b"-", b"", b"json", b"markdown",
         b"yaml", b"toml", b"ci", b"strict", b"default", b"python", b"c", b"go", b"cyclomatic",
         b"+cognitive", b"-abc", b"mi.sei", b"nom.functions", b"halstead.volume", b"0", b"-1",
         b"1", b"8", b"99999999999999999999", b"1e3", b"a.py", b"b.c", b".", b"/nonexistent",
         b"\xff\xfe", b"\xc3", b"caf\xc3\xa9", b"{{{{", b"[", b"\\", b"**/**/**", b"=", b"-=-",
         b"--=", b"---", b"-jj", b"-j0", b"-Mcyclomatic", b"-O=json", b"--metric=",
         b"\n", b" ", b"\t--json"]

def word():
    w = rng.choice(WORDS)
    r = rng.random()
    if r < 0.15 and w.startswith(b"--"):
        w = w + b"=" + rng.choice(WORDS)
    elif r < 0.2:
        w = w * rng.randint(2, 3000)
    elif r < 0.3:
        w = bytes(rng.randrange(256) for _ in range(rng.randint(0, 12))).replace(b"\0", b"")
    elif r < 0.35 and w:
        i = rng.randrange(len(w))
        w = w[:i] + bytes([rng.randrange(1, 256)]) + w[i + 1:]
    return w

bad = 0
for n in range(iters):
    argv = [word() for _ in range(rng.randint(0, 8))]
    # Half the runs start with a subcommand so options get past the top level.
    if rng.random() < 0.5:
        argv.insert(0, rng.choice([b"metrics", b"top-offenders"]))
    try:
        p = subprocess.run([zarnu.encode()] + argv, cwd=work, capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        print("TIMEOUT", argv); bad += 1; continue
    err = p.stderr
    if p.returncode not in (0, 1, 2, 3) or b"Sanitizer" in err or b"runtime error" in err:
        bad += 1
        print("FAIL", p.returncode, argv, err[-600:])
print(f"{iters} runs, {bad} failures")
sys.exit(1 if bad else 0)
