#!/usr/bin/env python3
"""Judges the second parse of C files with syntax errors from both sides.

Usage:
  c_retry_checks.py mutants CORPUS_TOOL WORKDIR COUNT SEED DIR...
  c_retry_checks.py lines CORPUS_TOOL ZARNU WORKDIR DIR...
  c_retry_checks.py functions ZARNU DIR...

CORPUS_TOOL is bench/tree_sitter_corpus (its `retry --files` mode names the
files a plain parse rejects and those still reported after the retry).

mutants: COUNT single-edit mutants, drawn with SEED from the .c and .h files
below the DIRs that are reported clean: delete a `;`, `)`, `}` or `,`,
misspell a keyword (two letters swapped) or repeat an identifier; delete a
`,` between a string literal and a name; in the parameter list of a
definition or prototype at file level, repeat a name or misspell a keyword.
Edits fall in code only (not in comments, literals or directive lines).
Counted as invalid: a mutant of the first kinds that a plain parse rejects
for the edit (more error nodes than in its file); of the last three kinds,
one that no macro can make valid C by this rule: the name beside the
literal, the repeated name or the misspelt word is #defined in no file
below the DIRs, and the name beside the literal is not spelt as the
system headers' string macros are (capitals, digits and underscores, or
`PRI`/`SCN` then lower-case letters and digits).
Printed: of the invalid mutants, how many come out with no diagnostic
("silent"), per kind and in all, and each silent mutant (kept in WORKDIR).

lines: for each file, its code lines (non-blank lines once comments are
stripped, counted by this script) against the tool's `loc.ploc`. Printed:
the share of files whose ploc is more than 10 % below the code lines, among
files a plain parse accepts and among files the retry makes clean; once
with every line, once with the spliced lines of a directive counted as one
(the tool counts a directive's body on the row it starts, in every file:
long multi-line macros alone put a file below the first count).

functions: for each file the tool measures with status 0, the function
definitions found by a line pattern (a head starting at column 0 whose
parameter list closes on a line ending in `{`, or before a line that is
just `{` at column 0, as these projects write definitions) against the
tool's function spaces, by name. Printed: every name found by the pattern
and missing from the tool's output, and the count.
"""
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys

KEYWORDS = ["if", "else", "while", "for", "do", "switch", "case", "default", "return", "break", "continue",
            "goto", "sizeof", "struct", "union", "enum", "typedef", "static", "extern", "const", "volatile",
            "unsigned", "signed", "int", "char", "long", "short", "void", "double", "float", "inline"]
KEYWORD_SET = set(KEYWORDS)
IDENT = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")


def sources(dirs):
    out = []
    for d in dirs:
        for root, _, names in os.walk(d):
            if "/.pc" in root:
                continue
            out.extend(os.path.join(root, n) for n in names if n.endswith((".c", ".h")))
    return sorted(out)


def code_map(data):
    """Per byte: 1 in code, 0 in comments, literals and directive lines."""
    code = bytearray(len(data))
    i, n = 0, len(data)
    line_start = True
    directive = False
    while i < n:
        c = data[i]
        if c == 0x0A:
            if not (i > 0 and data[i - 1] == 0x5C):
                directive = False
            line_start = True
            i += 1
            continue
        if c in b" \t\r\f\v":
            i += 1
            continue
        if data.startswith(b"/*", i):
            e = data.find(b"*/", i + 2)
            i = n if e < 0 else e + 2
            continue
        if data.startswith(b"//", i):
            while i < n and data[i] != 0x0A:
                i += 1
            continue
        if c == ord("#") and line_start:
            directive = True
        line_start = False
        if c in b"\"'":
            j = i + 1
            while j < n and data[j] != c and data[j] != 0x0A:
                j += 2 if data[j] == 0x5C else 1
            i = j + 1
            continue
        if not directive:
            code[i] = 1
        i += 1
    return code


DEFINE = re.compile(rb"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)", re.M)
STRING_MACRO = re.compile(r"^([A-Z0-9_]*[A-Z][A-Z0-9_]*|(PRI|SCN)[a-z0-9]+)$")
# A head at file level: words and stars, the name, then its parameter list.
HEAD = re.compile(rb"^[A-Za-z_][A-Za-z0-9_ \t\*]*\b[A-Za-z_][A-Za-z0-9_]*[ \t]*\(", re.M)
BLANK = b" \t\r\n"


def defined_names(files):
    names = set()
    for path in files:
        with open(path, "rb") as f:
            names.update(m.group(1).decode() for m in DEFINE.finditer(f.read()))
    return names


def parameter_lists(data, code):
    """[start, end) of each parameter list of a head at file level that
    declares types (holds a type keyword or a star)."""
    out = []
    for m in HEAD.finditer(data):
        start = m.end()
        if not code[start - 1]:
            continue
        depth, i = 1, start
        while i < len(data) and depth > 0:
            if code[i]:
                depth += data[i] == 0x28
                depth -= data[i] == 0x29
            i += 1
        inside = data[start:i - 1]
        if depth == 0 and (b"*" in inside or any(re.search(rb"\b%s\b" % k.encode(), inside) for k in
                                                  ("int", "char", "const", "long", "unsigned", "void"))):
            out.append((start, i - 1))
    return out


def mutate(rng, data):
    code = code_map(data)
    kind = rng.choice(["delete ;", "delete )", "delete }", "delete ,", "misspell keyword", "repeat identifier",
                       "delete , by literal", "repeat parameter name", "misspell parameter keyword"])
    if kind == "delete , by literal":
        places = []
        for i, b in enumerate(data):
            if b != 0x2C or not code[i]:
                continue
            j = i - 1
            while j >= 0 and data[j] in BLANK:
                j -= 1
            k = i + 1
            while k < len(data) and data[k] in BLANK:
                k += 1
            if j < 0 or k >= len(data):
                continue
            if data[j] == 0x22 and IDENT.match(data, k):
                places.append((i, IDENT.match(data, k).group()))
            elif data[k] == 0x22 and re.match(rb"[A-Za-z0-9_]", data[j:j + 1]):
                w = re.search(rb"[A-Za-z_][A-Za-z0-9_]*$", data[max(0, j - 80):j + 1])
                if w and not re.match(rb"[0-9]", w.group()):
                    places.append((i, w.group()))
        if not places:
            return None
        at, name = rng.choice(places)
        return kind, at, data[:at] + data[at + 1:], name.decode()
    if kind in ("repeat parameter name", "misspell parameter keyword"):
        lists = parameter_lists(data, code)
        if not lists:
            return None
        start, end = rng.choice(lists)
        words = [m for m in IDENT.finditer(data, start, end) if code[m.start()]]
        edit = repeat(rng, data, words) if kind == "repeat parameter name" else misspell(rng, data, words)
        return None if edit is None else (kind,) + edit
    if kind.startswith("delete"):
        ch = ord(kind[-1])
        places = [i for i, b in enumerate(data) if b == ch and code[i]]
        if not places:
            return None
        at = rng.choice(places)
        return kind, at, data[:at] + data[at + 1:], None
    words = [m for m in IDENT.finditer(data) if code[m.start()]]
    edit = misspell(rng, data, words) if kind == "misspell keyword" else repeat(rng, data, words)
    return None if edit is None else (kind,) + edit[:2] + (None,)


def misspell(rng, data, words):
    """A keyword among `words` with two neighbouring letters swapped: the
    place, the text and the misspelt word."""
    words = [m for m in words if m.group().decode() in KEYWORD_SET]
    if not words:
        return None
    m = rng.choice(words)
    w = m.group()
    k = rng.randrange(len(w) - 1)
    spelt = w[:k] + w[k + 1:k + 2] + w[k:k + 1] + w[k + 2:]
    if spelt == w:
        return None
    return m.start(), data[:m.start()] + spelt + data[m.end():], spelt.decode()


def repeat(rng, data, words):
    """A name among `words` written twice: the place, the text and the name."""
    words = [m for m in words if m.group().decode() not in KEYWORD_SET]
    if not words:
        return None
    m = rng.choice(words)
    return m.start(), data[:m.end()] + b" " + m.group() + data[m.end():], m.group().decode()


def retry_report(tool, paths, work):
    """The files a plain parse rejects (with its count of error nodes), and
    those still reported after the retry."""
    listing = os.path.join(work, "list.txt")
    with open(listing, "w") as f:
        f.write("\n".join(paths) + "\n")
    out = subprocess.run([tool, "retry", "--files", "@" + listing], capture_output=True, check=True).stdout
    rejected, reported = {}, set()
    for line in out.decode("utf-8", "replace").splitlines():
        if line.startswith("first_parse_errors "):
            _, count, path = line.split(" ", 2)
            rejected[path] = int(count)
        elif line.startswith("still_errors "):
            reported.add(line.split(" ", 2)[1])
    return rejected, reported


def mutants(tool, work, count, seed, dirs):
    files = sources(dirs)
    os.makedirs(work, exist_ok=True)
    rejected, reported = retry_report(tool, files, work)
    clean = [f for f in files if f not in reported]
    rng = random.Random(seed)
    defined = defined_names(files)
    cases = []
    while len(cases) < count and clean:
        path = rng.choice(clean)
        with open(path, "rb") as f:
            made = mutate(rng, f.read())
        if made is None:
            continue
        kind, at, text, name = made
        copy = os.path.join(work, "%05d_%s" % (len(cases), os.path.basename(path)))
        with open(copy, "wb") as f:
            f.write(text)
        cases.append((copy, kind, path, at, name))
    before = rejected
    rejected, reported = retry_report(tool, [c[0] for c in cases], work)
    by_kind = {}
    silent = []
    for copy, kind, path, at, name in cases:
        if name is not None:
            # Invalid unless a macro may stand there (see the usage text).
            invalid = name not in defined and not (kind == "delete , by literal" and STRING_MACRO.match(name))
        else:
            # Rejected for the edit: a plain parse finds more errors than in
            # the file it was made from (whose idioms may give some already).
            # An edit that stays valid C (`itn x;`, `f(a b)` where `a` may be
            # a macro) is no typo a parser can see.
            invalid = rejected.get(copy, 0) > before.get(path, 0)
        if not invalid:
            os.remove(copy)
            continue
        row = by_kind.setdefault(kind, [0, 0])
        row[0] += 1
        if copy not in reported:
            row[1] += 1
            silent.append("silent %s (%s at byte %d of %s)" % (copy, kind, at, path))
        else:
            os.remove(copy)
    for line in silent:
        print(line)
    total = sum(r[0] for r in by_kind.values())
    quiet = sum(r[1] for r in by_kind.values())
    for kind in sorted(by_kind):
        r = by_kind[kind]
        print("%-27s invalid=%5d silent=%4d (%.2f%%)" % (kind, r[0], r[1], 100.0 * r[1] / max(r[0], 1)))
    print("mutants=%d invalid=%d silent=%d (%.2f%%) seed=%d clean_files=%d" %
          (len(cases), total, quiet, 100.0 * quiet / max(total, 1), seed, len(clean)))


def stripped_lines(data):
    """The lines with comments and the insides of literals blanked."""
    code = bytearray(data)
    i, n = 0, len(data)
    while i < n:
        if data.startswith(b"/*", i):
            e = data.find(b"*/", i + 2)
            e = n if e < 0 else e + 2
            for k in range(i, e):
                if code[k] != 0x0A:
                    code[k] = 0x20
            i = e
        elif data.startswith(b"//", i):
            while i < n and data[i] != 0x0A:
                code[i] = 0x20
                i += 1
        elif data[i] in b"\"'":
            j = i + 1
            while j < n and data[j] != data[i] and data[j] != 0x0A:
                j += 2 if data[j] == 0x5C else 1
            for k in range(i + 1, min(j, n)):
                code[k] = 0x20
            i = j + 1
        else:
            i += 1
    return bytes(code).split(b"\n")


def code_lines(data, spliced_directive_once):
    """Non-blank lines once comments are blanked; with the flag, the spliced
    lines of one directive count once, as the tool counts a directive's body
    (one token) in any file, clean or not."""
    rows = stripped_lines(data)
    raw = data.split(b"\n")
    count = r = 0
    while r < len(rows):
        if spliced_directive_once and rows[r].lstrip().startswith(b"#"):
            while r + 1 < len(rows) and raw[r].rstrip(b"\r").endswith(b"\\"):
                r += 1
            count += 1
        elif rows[r].strip():
            count += 1
        r += 1
    return count


def lines(tool, zarnu, work, dirs):
    files = sources(dirs)
    os.makedirs(work, exist_ok=True)
    rejected, reported = retry_report(tool, files, work)

    def ploc(path):
        p = subprocess.run([zarnu, "metrics", path], capture_output=True)
        return json.loads(p.stdout)["root"]["metrics"].get("loc.ploc", 0)

    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        plocs = list(pool.map(ploc, files))
    # [files, low against all lines, low against directives counted once]
    groups = {"plain parse clean": [0, 0, 0], "retried, now clean": [0, 0, 0]}
    for path, measured in zip(files, plocs):
        group = "plain parse clean" if path not in rejected else "retried, now clean" if path not in reported else None
        if group is None:
            continue
        with open(path, "rb") as f:
            data = f.read()
        counted, joined = code_lines(data, False), code_lines(data, True)
        groups[group][0] += 1
        groups[group][1] += measured < 0.9 * counted
        groups[group][2] += measured < 0.9 * joined
        if measured < 0.9 * counted:
            print("low (%s) %s ploc=%d code_lines=%d directives_once=%d" %
                  ("clean" if group.startswith("plain") else "retried", path, measured, counted, joined))
    for name, (n, low, low_joined) in groups.items():
        print("%-20s files=%5d ploc_more_than_10%%_below_code_lines=%4d (%.1f%%) directives_once=%4d (%.1f%%)" %
              (name, n, low, 100.0 * low / max(n, 1), low_joined, 100.0 * low_joined / max(n, 1)))
    print("files=%d with_syntax_errors_after_retry=%d (%.1f%%)" % (len(files), len(reported),
                                                                   100.0 * len(reported) / max(len(files), 1)))


# A head: type words, then the name and its `(`; a function returning a
# function pointer has `(*` before its name, and the tool names such a
# function as the grammar's parenthesised declarator gives it: not at all.
DEFINITION_HEAD = re.compile(
    rb"^[A-Za-z_][A-Za-z0-9_ \t\*]*?(\(\s*\*\s*)?\b([A-Za-z_][A-Za-z0-9_]*)\s*\((?!\s*\*)")
NOT_A_HEAD = {b"if", b"while", b"for", b"switch", b"return", b"sizeof", b"typedef", b"__attribute__"}


def pattern_definitions(data):
    """(name, line) of each definition the line pattern finds."""
    rows = stripped_lines(data)
    found = []
    r = 0
    while r < len(rows):
        m = DEFINITION_HEAD.match(rows[r])
        if not m or m.group(2) in NOT_A_HEAD:
            r += 1
            continue
        # The parameter list closes on this line or a later one.
        depth, k, col = 0, r, m.end() - 1
        while k < len(rows):
            line = rows[k]
            for c in line[col:]:
                depth += c == 0x28
                depth -= c == 0x29
            if depth <= 0:
                break
            k, col = k + 1, 0
        if k >= len(rows):
            break
        rest = rows[k].rstrip()
        if rest.endswith(b"{") and not rest.endswith(b"= {") and b";" not in rest:
            found.append((None if m.group(1) else m.group(2).decode(), r + 1, m.group(2).decode()))
        else:
            # Old-style parameter declarations may stand between the head
            # and a `{` alone at column 0.
            j = k + 1
            while j < len(rows) and j < k + 12 and rows[j][:1] in (b" ", b"\t") and rows[j].rstrip().endswith(b";"):
                j += 1
            if j < len(rows) and rows[j].rstrip() == b"{" and not rest.endswith(b";"):
                found.append((None if m.group(1) else m.group(2).decode(), r + 1, m.group(2).decode()))
        r = k + 1
    return found


def functions(zarnu, dirs):
    files = sources(dirs)

    def measure(path):
        p = subprocess.run([zarnu, "metrics", path], capture_output=True)
        if p.returncode != 0:
            return None
        names = {}
        stack = [json.loads(p.stdout)["root"]]
        while stack:
            s = stack.pop()
            if s["kind"] == "function":
                names[s.get("name")] = names.get(s.get("name"), 0) + 1
            stack.extend(s["spaces"])
        return names

    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        measured = list(pool.map(measure, files))
    status0 = missing = found_total = 0
    for path, names in zip(files, measured):
        if names is None:
            continue
        status0 += 1
        with open(path, "rb") as f:
            found = pattern_definitions(f.read())
        found_total += len(found)
        left = dict(names)
        for name, line, written in found:
            if left.get(name, 0) > 0:
                left[name] -= 1
            else:
                missing += 1
                print("missing %s:%d %s" % (path, line, written))
    print("files_status_0=%d pattern_definitions=%d missing_from_output=%d" % (status0, found_total, missing))


if __name__ == "__main__":
    if len(sys.argv) >= 7 and sys.argv[1] == "mutants":
        mutants(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6:])
    elif len(sys.argv) >= 6 and sys.argv[1] == "lines":
        lines(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "functions":
        functions(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)
