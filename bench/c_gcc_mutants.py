#!/usr/bin/env python3
"""One-edit mutants of C files that gcc compiles, judged by gcc.

Usage:
  c_gcc_mutants.py ZARNU COUNT SEED DIR [GCC_FLAGS...]

DIR is a configured source tree (config.h made): its .c files that
`gcc -fsyntax-only -w GCC_FLAGS` (run in DIR, with -I.) accepts as they are
are mutated, COUNT mutants drawn with SEED, each one edit in code (outside
comments, literals and directive lines): a `;`, `)`, `}` or `,` deleted, two
neighbouring letters of a keyword swapped, or an identifier written twice.
A mutant gcc accepts is no typo and is left out. Of the rest, a mutant is
"parser" when gcc's first error is a syntax error ("expected ..."), else
"types" (only a type checker finds it: an undeclared name, a wrong call).
Printed per kind: mutants made, those gcc rejects, parser mutants, rejected
mutants `zarnu metrics` passes silently (status 0, no diagnostic), parser
mutants among them and their share of the parser mutants. With KEEP=dir
set, each silent parser mutant is written there, named by its number, kind
and file.
"""
import os, random, re, subprocess, sys, tempfile

KEYWORDS = ["int", "char", "static", "const", "return", "while", "struct", "unsigned", "void",
            "long", "double", "switch", "case", "break", "else", "sizeof", "extern", "typedef"]


def code_map(data):
    """True for each byte outside comments, literals and directive lines."""
    code = [True] * len(data)
    i, n, line_start = 0, len(data), True
    while i < n:
        c = data[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n and not (data[j] == "\n" and data[j - 1] != "\\"):
                j += 1
            for k in range(i, j):
                code[k] = False
            i = j
            continue
        line_start = c == "\n"
        if data.startswith("/*", i):
            j = data.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                code[k] = False
            i = j
        elif data.startswith("//", i):
            j = data.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                code[k] = False
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and data[j] != c and data[j] != "\n":
                j += 2 if data[j] == "\\" else 1
            for k in range(i, min(j + 1, n)):
                code[k] = False
            i = j + 1
        else:
            i += 1
    return code


def mutate(rng, data, code):
    kind = rng.choice(["semicolon", "paren", "brace", "comma", "keyword", "repeat"])
    if kind in ("semicolon", "paren", "brace", "comma"):
        ch = {"semicolon": ";", "paren": ")", "brace": "}", "comma": ","}[kind]
        places = [i for i, c in enumerate(data) if c == ch and code[i]]
        if not places:
            return None
        at = rng.choice(places)
        return kind, data[:at] + data[at + 1:], at
    words = [m for m in re.finditer(r"\b[A-Za-z_]\w*\b", data) if code[m.start()]]
    if kind == "keyword":
        words = [m for m in words if m.group() in KEYWORDS]
        if not words:
            return None
        m = rng.choice(words)
        w = m.group()
        k = rng.randrange(len(w) - 1)
        swapped = w[:k] + w[k + 1] + w[k] + w[k + 2:]
        if swapped == w:
            return None
        return kind, data[:m.start()] + swapped + data[m.end():], m.start()
    words = [m for m in words if m.group() not in KEYWORDS]
    if not words:
        return None
    m = rng.choice(words)
    return kind, data[:m.end()] + " " + m.group() + data[m.end():], m.start()


def gcc(path, cwd, flags):
    r = subprocess.run(["gcc", "-fsyntax-only", "-w", "-I.", *flags, path], cwd=cwd, capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    zarnu, count, seed, root = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), os.path.abspath(sys.argv[4])
    flags = sys.argv[5:]
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs if f.endswith(".c"))
    files = [f for f in files if gcc(f, root, flags)[0] == 0]
    rng = random.Random(seed)
    stats = {}
    made = {}
    keep = os.environ.get("KEEP")
    texts = {f: open(f, encoding="latin-1").read() for f in files}
    maps = {f: code_map(t) for f, t in texts.items()}
    tried = 0
    with tempfile.TemporaryDirectory() as work:
        while sum(s[0] for s in stats.values()) < count and tried < count * 20:
            tried += 1
            f = rng.choice(files)
            m = mutate(rng, texts[f], maps[f])
            if m is None:
                continue
            kind, text, at = m
            made[kind] = made.get(kind, 0) + 1
            # The mutant sits beside its file, so its includes resolve alike.
            path = os.path.join(os.path.dirname(f), ".mutant_" + os.path.basename(f))
            with open(path, "w", encoding="latin-1") as out:
                out.write(text)
            try:
                rc, err = gcc(path, root, flags)
                if rc == 0:
                    continue
                first = next((l for l in err.splitlines() if "error:" in l), "")
                parser = "expected" in first
                z = subprocess.run([zarnu, "metrics", path], capture_output=True, text=True)
                silent = z.returncode == 0 and '"diagnostics":[]' in z.stdout
            finally:
                os.remove(path)
            s = stats.setdefault(kind, [0, 0, 0, 0])
            s[0] += 1
            s[1] += parser
            s[2] += parser and silent
            s[3] += silent
            if parser and silent:
                line = text.count("\n", 0, at) + 1
                shown = text.splitlines()[line - 1].strip() if line <= len(text.splitlines()) else ""
                print(f"silent {kind} {os.path.relpath(f, root)}:{line}: {shown}", flush=True)
                if keep:
                    os.makedirs(keep, exist_ok=True)
                    name = f"{sum(x[2] for x in stats.values()):03}_{kind}_{os.path.basename(f)}"
                    with open(os.path.join(keep, name), "w", encoding="latin-1") as out:
                        out.write(text)
    print(f"{'kind':10} {'made':>6} {'gcc_rej':>7} {'parser':>6} {'silent':>6} {'p_silent':>8} {'share':>7}")
    total = [0, 0, 0, 0, 0]
    for kind, s in sorted(stats.items()):
        row = [made.get(kind, 0), s[0], s[1], s[3], s[2]]
        total = [a + b for a, b in zip(total, row)]
        print(f"{kind:10} {row[0]:6} {row[1]:7} {row[2]:6} {row[3]:6} {row[4]:8} {100 * row[4] / max(row[2], 1):6.1f}%")
    print(f"{'all':10} {total[0]:6} {total[1]:7} {total[2]:6} {total[3]:6} {total[4]:8} {100 * total[4] / max(total[2], 1):6.1f}%")


if __name__ == "__main__":
    main()
