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
for the edit (more error nodes than in its file); a mutant of the last two
kinds whose repeated name or misspelt word is #defined in no file below
the DIRs; every comma deleted beside a literal; then each is counted out,
with its reason, when a reading of macros that one file allows makes it
valid (the tool reads one file, and cannot know more):
- "branch": the edit lies in a branch of an #if chain that has an #else or
  #elif: a configuration may skip that branch;
- "empty macro" (not for a misspelt keyword): a name on the edited line,
  outside the edit, read as a macro expanding to nothing, leaves a text
  valid as the tool can tell. The name is one the file does not #define,
  spelt as a macro (see MACRO_LIKE), that it uses on that line only and
  not between parentheses inside braces (where it would be a value); or
  one the file calls only at a statement's or declaration's start, spelt
  as a statement macro (see MACRO_LOOKING) and not #defined, or #defined
  with a body that ends in ';' or '}' (every call blanked with its
  arguments). Valid as the tool can tell: a plain parse with no more
  error nodes than the original file, and, where that parse is clean, none
  of the typos the tool finds on a clean tree (`T T(void)`);
- "string macro": the name beside the literal (or, called there, each
  call of it), whatever its spelling but for the standard streams, errno
  and NULL, written as `""` at every place the file uses it leaves such a
  text (so the file declares it as no variable, parameter or function);
- "encoding prefix": the deleted comma stood between `L`, `u`, `U` or `u8`
  and a literal right after it (`f(L,"x")` made `f(L"x")`): one wide
  literal, which only the called macro's definition can reject;
- "attribute arguments": the edit lies in the arguments of a call at file
  level (outside braces but those of `extern "C" {`), of a name spelt as
  a macro that the file does not #define, which stands after a ')', a
  name, or at a declaration's start: an attribute or a declaration macro,
  whose arguments may be any tokens;
- "type named twice": a parameter's repeated name is its first word (`T T`
  is a parameter of type T), directive lines inside it passed over;
- "empty macro" (a misspelt word after a type keyword): a name after it in
  its parameter, spelt as a macro, appears nowhere else in the file
  (`unsigned long itn __persona`: the word may be the parameter's name).
Printed: each mutant counted out, with its reason, and each silent one
(both kept in WORKDIR); of the invalid mutants, how many come out with no
diagnostic ("silent"), per kind and in all; and how many were counted out,
per reason, and how many of those come out silent.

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
import bisect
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
TYPE_KEYWORDS = {"unsigned", "signed", "int", "char", "long", "short", "void", "double", "float"}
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
STANDARD_VALUES = {"stdin", "stdout", "stderr", "errno", "NULL"}
# Function-like macros: name and body (spliced lines joined).
FUNCTION_DEFINE = re.compile(rb"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)\(([^)\n]*)\)((?:[^\n]*\\\n)*[^\n]*)", re.M)
# Names spelt as the tool takes macros to be: capitals, digits and
# underscores (a statement macro), or also lower-case letters with an
# underscore and two capitals, or `__` first (an attribute or specifier).
MACRO_LOOKING = re.compile(r"^(__[A-Za-z0-9_]+|(?=(?:[^A-Z]*[A-Z]){2})[A-Z0-9_]+)$")
MACRO_LIKE = re.compile(r"^(__[A-Za-z0-9_]+|(?=(?:[^A-Z]*[A-Z]){2})[A-Z0-9_]+|(?=.*_)(?=(?:[^A-Z]*[A-Z]){2})\w+)$")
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


def directive_lines(data):
    """(offset, word) of each directive line outside comments."""
    out = []
    for m in re.finditer(rb"^[ \t]*#[ \t]*([a-z]+)", data, re.M):
        out.append((m.start(), m.group(1).decode()))
    # Not those inside a comment.
    spans = [(m.start(), m.end()) for m in re.finditer(rb"/\*.*?\*/", data, re.S)]
    starts = [a for a, _ in spans]

    def commented(o):
        k = bisect.bisect_right(starts, o) - 1
        return k >= 0 and spans[k][1] > o

    return [(o, w) for o, w in out if not commented(o)]


def split_branches(data):
    """[start, end) of each branch of an #if chain that has more than one."""
    out, stack = [], []
    for offset, word in directive_lines(data):
        if word in ("if", "ifdef", "ifndef"):
            stack.append([offset])
        elif word in ("elif", "elifdef", "elifndef", "else") and stack:
            stack[-1].append(offset)
        elif word == "endif" and stack:
            starts = stack.pop()
            if len(starts) > 1:
                bounds = starts + [offset]
                out.extend((bounds[i], bounds[i + 1]) for i in range(len(bounds) - 1))
    return out


def word_places(data, code, name):
    """Offsets of the name as a word in code."""
    return [m.start() for m in re.finditer(rb"(?<![A-Za-z0-9_])%s(?![A-Za-z0-9_])" % re.escape(name), data)
            if code[m.start()]]


def next_code(data, code, i):
    while i < len(data) and (data[i] in BLANK or not code[i]):
        i += 1
    return i


def previous_code(data, code, i):
    i -= 1
    while i >= 0 and (data[i] in BLANK or not code[i]):
        i -= 1
    return i


def call_end(data, code, open_at):
    """The offset after the ')' that closes the '(' at open_at, or None."""
    depth, i = 0, open_at
    while i < len(data):
        if code[i]:
            depth += data[i] == 0x28
            depth -= data[i] == 0x29
            if depth == 0:
                return i + 1
        i += 1
    return None


def blanked(data, spans, fill=b""):
    """The text with each span replaced by `fill` padded with spaces."""
    out, last = [], 0
    for a, b in sorted(spans):
        out.append(data[last:a])
        out.append((fill + b" " * (b - a))[:max(b - a, len(fill))])
        last = b
    out.append(data[last:])
    return b"".join(out)


def in_body_parentheses(data, code, at):
    """Whether `at` lies between parentheses inside braces (an argument or
    a condition in a function's body, or an initializer's value)."""
    braces = parens = 0
    for i in range(at):
        if code[i]:
            c = data[i]
            braces += (c == 0x7B) - (c == 0x7D)
            parens += (c == 0x28) - (c == 0x29)
    return braces > 0 and parens > 0


def in_attribute_arguments(data, at):
    """Whether `at` lies in the arguments of a call at file level, of a name
    spelt as a macro that the file does not #define, after a declarator's
    ')' or at a declaration's start: an attribute or declaration macro,
    whose arguments may be any tokens."""
    code = code_map(data)
    defines = {m.group(1) for m in DEFINE.finditer(data)}
    # The braces of `extern "C" {` hold file-level declarations.
    braces, opens, linkage = 0, [], []
    for i in range(at):
        if code[i]:
            c = data[i]
            if c == 0x7B:
                b = previous_code(data, code, i)
                linkage.append(data[max(0, b - 5):b + 1] == b"extern")
                braces += not linkage[-1]
            elif c == 0x7D:
                braces -= not (linkage.pop() if linkage else False)
            if c == 0x28:
                opens.append(i)
            elif c == 0x29 and opens:
                opens.pop()
    if braces != 0 or not opens:
        return False
    name_end = previous_code(data, code, opens[0]) + 1
    m = re.search(rb"[A-Za-z_][A-Za-z0-9_]*$", data[max(0, name_end - 80):name_end])
    if not m or m.group() in defines or not MACRO_LIKE.match(m.group().decode()):
        return False
    before = previous_code(data, code, name_end - len(m.group()))
    return before < 0 or data[before] in b");{}" or re.match(rb"[A-Za-z0-9_]", data[before:before + 1]) is not None


def macro_readings(data, at, kind, name):
    """Texts that read one name of the edited line as a macro at every
    place the file uses it (see the usage text), for a plain parse."""
    code = code_map(data)
    start = data.rfind(b"\n", 0, at) + 1
    end = data.find(b"\n", at)
    end = len(data) if end < 0 else end
    names = {m.group() for m in IDENT.finditer(data, start, end)
             if code[m.start()] and m.group().decode() not in KEYWORD_SET}
    if kind == "delete , by literal":
        # The standard streams, errno and NULL are never strings.
        names = {name.encode()} if name and name not in STANDARD_VALUES else set()
    defines = {m.group(1) for m in DEFINE.finditer(data)}
    # Function-like macros the file defines as whole statements (a body that
    # ends in ';' or '}'): a call of one needs no ';'.
    statements = set()
    for m in FUNCTION_DEFINE.finditer(data):
        body = re.sub(rb"/\*.*?\*/", b"", m.group(3).replace(b"\\\n", b" ")).rstrip()
        if body.endswith((b";", b"}")):
            statements.add(m.group(1))
    out = []
    if kind == "misspell keyword":
        # The misspelt word is no macro (a plain name found once), and no
        # other name read as one makes it a keyword.
        return out
    for word in sorted(names):
        if kind != "delete , by literal" and not MACRO_LIKE.match(word.decode()) and word not in statements:
            # A plain name is a macro only where the file #defines it: the
            # tool reads `foo(1)` without its ';' and `statc int` as typos.
            continue
        places = word_places(data, code, word)
        calls = []
        for p in places:
            q = next_code(data, code, p + len(word))
            e = call_end(data, code, q) if q < len(data) and data[q] == 0x28 else None
            calls.append(e)
        if kind == "delete , by literal":
            # As a string macro: the name, or each call of it when the edit
            # has it called.
            edited = [i for i, p in enumerate(places) if p >= start and p < end]
            if edited and calls[edited[0]] is not None and all(calls):
                spans = [(p, e) for p, e in zip(places, calls)]
            else:
                spans = [(p, p + len(word)) for p in places]
            out.append(blanked(data, spans, b'""'))
            continue
        if word not in defines and all(start <= p < end for p in places) and all(e is None for e in calls) and not any(
                in_body_parentheses(data, code, p) for p in places):
            # A name the file uses only here, not as a value: where an
            # attribute, a specifier or a list macro may stand.
            spans = [(p, p + len(word)) for p in places]
        elif all(calls) and ((word not in defines and MACRO_LOOKING.match(word.decode())) or word in statements) and all(
                previous_code(data, code, p) < 0 or data[previous_code(data, code, p)] in b";{}" for p in places):
            spans = [(p, e) for p, e in zip(places, calls)]
        else:
            continue
        if any(a <= at < b for a, b in spans):
            continue
        out.append(blanked(data, spans))
    return out


def parameter_reading(data, at, kind, name):
    """The reason a parameter mutant may be valid C, or None."""
    code = code_map(data)
    # The edited parameter: from the '(' or ',' before the edit to the ','
    # or ')' after it, at its own depth.
    i, depth = at - 1, 0
    while i >= 0:
        if code[i]:
            if depth == 0 and data[i] in b"(,":
                break
            depth += data[i] == 0x29
            depth -= data[i] == 0x28
        i -= 1
    j, depth = at, 0
    while j < len(data):
        if code[j]:
            if depth == 0 and data[j] in b"),":
                break
            depth += data[j] == 0x28
            depth -= data[j] == 0x29
        j += 1
    words = [m.group().decode() for m in IDENT.finditer(data, i + 1, j) if code[m.start()]]
    if kind == "repeat parameter name":
        # `T T`, qualifiers aside, and nothing else.
        # (Directive lines and comments inside it read as white space.)
        written = bytes(data[k] if code[k] else 0x20 for k in range(i + 1, j))
        if re.fullmatch(rb"\s*((const|volatile)\s+)*%s\s+%s\s*" % ((re.escape(name.encode()),) * 2), written):
            return "type named twice"
        return None
    # `unsigned long itn __persona`: a name after the misspelt word that the
    # file uses nowhere else may be an empty macro, and the word the
    # parameter's name after a type keyword.
    k = words.index(name) if name in words else -1
    if k >= 1 and words[k - 1] in TYPE_KEYWORDS:
        for w in words[k + 1:]:
            if w not in KEYWORD_SET and MACRO_LIKE.match(w) and len(word_places(data, code, w.encode())) == 1:
                return "empty macro"
    return None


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
    # The readings of macros that may make a mutant valid, parsed in one run.
    counted_out = {}
    readings = {}
    reading_dir = os.path.join(work, "readings")
    os.makedirs(reading_dir, exist_ok=True)
    candidates = []
    for copy, kind, path, at, name in cases:
        with open(copy, "rb") as f:
            text = f.read()
        if kind in ("repeat parameter name", "misspell parameter keyword"):
            # Invalid unless the name may be a macro (see the usage text).
            invalid = name not in defined
        elif kind == "delete , by literal":
            invalid = True
        else:
            # Rejected for the edit: a plain parse finds more errors than in
            # the file it was made from (whose idioms may give some already).
            # An edit that stays valid C (`itn x;`, `f(a b)` where `a` may be
            # a macro) is no typo a parser can see.
            invalid = rejected.get(copy, 0) > before.get(path, 0)
        if not invalid:
            continue
        reason = None
        if any(a <= at < b for a, b in split_branches(text)):
            reason = "branch"
        elif kind == "delete , by literal" and text[at:at + 1] == b'"' and re.search(
                rb"(?<![A-Za-z0-9_])(L|u|U|u8)$", text[max(0, at - 3):at]):
            # `f(L, "x")` made `f(L"x")`: a wide literal, valid as one token.
            reason = "encoding prefix"
        elif kind in ("delete ,", "delete ;", "repeat identifier") and in_attribute_arguments(text, at):
            reason = "attribute arguments"
        elif kind in ("repeat parameter name", "misspell parameter keyword"):
            reason = parameter_reading(text, at, kind, name)
        else:
            for k, variant in enumerate(macro_readings(text, at, kind, name)):
                target = os.path.join(reading_dir, "%s_%d.c" % (os.path.basename(copy), k))
                with open(target, "wb") as f:
                    f.write(variant)
                readings.setdefault(copy, []).append(target)
        if reason:
            counted_out[copy] = reason
        candidates.append(copy)
    if readings:
        # Valid as read: no more error nodes in a plain parse than the
        # original file has, and none of the typos the tool finds on a clean
        # tree (`T T(void)`), which no reading of macros makes valid.
        read_errors, read_reported = retry_report(tool, [t for ts in readings.values() for t in ts], work)
        for copy, kind, path, at, name in cases:
            for target in readings.get(copy, []):
                errors = read_errors.get(target, 0)
                if copy not in counted_out and errors <= before.get(path, 0) and (
                        errors > 0 or target not in read_reported):
                    counted_out[copy] = "string macro" if kind == "delete , by literal" else "empty macro"
                os.remove(target)
    by_kind = {}
    by_reason = {}
    silent = []
    candidates = set(candidates)
    for copy, kind, path, at, name in cases:
        if copy in counted_out:
            row = by_reason.setdefault(counted_out[copy], [0, 0])
            row[0] += 1
            row[1] += copy not in reported
            print("counted out (%s) %s (%s at byte %d of %s)" % (counted_out[copy], copy, kind, at, path))
            continue
        if copy not in candidates:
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
    for reason in sorted(by_reason):
        print("counted out (%s): %d, of them silent: %d" % (reason, by_reason[reason][0], by_reason[reason][1]))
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
