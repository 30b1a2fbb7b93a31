#!/usr/bin/env python3
"""Hostile text inside every kind of token, through every command.

Usage: fuzz_runner_text.py ZARNU_BINARY WORKDIR [ROUNDS] [SEED]

Each round writes one file per language and template (and a Markdown
document with a fence of each) whose strings, raw strings, text blocks, heredocs,
templates, comments, names and numbers hold text a CI runner or a terminal
would obey (a line that begins with "::", "##[", ESC, U+202E, U+2028, a
carriage return), some in valid and some in broken positions, then runs
`metrics` (JSON, pretty JSON, Markdown) on each file, `top-offenders`
(Markdown and JSON) on the folder and `diff` (Markdown and JSON) between two
commits of it. Every line of every output must be safe: none begins with
"::" (after blanks), none holds "##[", a control character other than tab,
DEL, a C1 control, a mark that reorders text or a line separator; and every
line of standard error is a whole record (a log record or a parser report
line). Failures are printed with the file that caused them.
"""
import os, random, re, shutil, subprocess, sys

zarnu, work = os.path.abspath(sys.argv[1]), sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)

PAYLOADS = ["\n::error::x", "\r##[x", "\x1b[31mred\x1b]0;t\x07", "\u202e", "\u2028", "a\n##[group]b",
            "\n  ::warning file=a::y", "\x85", "\u2029::z"]

# Per language: (extension, fence word or None, templates). "{P}" is the
# payload; every template is a whole file.
LANGS = {
    "java": ("java", "java", [
        'class A {{ String s = "{P}"; }}\n',
        'class A {{ String s = """\n{P}\n"""; }}\n',
        'class A {{ char c = \'{P}\'; }}\n',
        'class A {{ // {P}\n}}\n',
        'class A {{ /* {P} */ int x; }}\n',
        'class A {{ int y = 1 """\n{P}\n"""; }}\n',
        'class A {{ int {P} = 1; }}\n',
        'class A {{ int x = 1{P}2; }}\n',
        'class A {{ void f() {{ g("{P}" }} }}\n',
    ]),
    "kt": ("kt", "kotlin", [
        'fun f() = "{P}"\n',
        'fun f() = """{P}"""\n',
        'fun f(a: Int) = "x${{a}}{P}${{"{P}"}}"\n',
        'fun f() {{ // {P}\n}}\n',
        'fun f() {{ /* {P} */ }}\n',
        'fun f( = "{P}\n',
        'val {P} = 1\n',
        'val x = 1{P}\n',
        'fun f() = "\\q{P}"\n',
    ]),
    "py": ("py", "python", [
        's = "{P}"\n',
        's = """{P}"""\n',
        's = f"{{1}}{P}"\n',
        '# {P}\n',
        'def f(:\n    return "{P}"\n',
        'x = 1{P}\n',
        '{P} = 1\n',
        's = r"{P}\n',
    ]),
    "ts": ("ts", "ts", [
        'const s = "{P}";\n',
        'const s = `a${{1}}{P}`;\n',
        '// {P}\nlet x = 1;\n',
        '/* {P} */ let x: number = 1;\n',
        'const r = /{P}/;\n',
        'function f( {{ return "{P}"\n',
        'let {P} = 1;\n',
        'let x = 1{P};\n',
    ]),
    "js": ("js", None, [
        'const s = `{P}`;\n',
        'const s = "{P}\n',
        'let x = <div>{P}</div>;\n',
    ]),
    "rs": ("rs", "rust", [
        'fn f() -> &str {{ "{P}" }}\n',
        'fn f() -> &str {{ r#"{P}"# }}\n',
        'fn f() {{ let c = \'{P}\'; }}\n',
        '// {P}\nfn f() {{}}\n',
        '/* {P} */ fn f() {{}}\n',
        'fn f( {{ "{P}"\n',
        'fn {P}() {{}}\n',
        'fn f() {{ let x = 1{P}; }}\n',
    ]),
    "go": ("go", "go", [
        'package a\nvar s = "{P}"\n',
        'package a\nvar s = `{P}`\n',
        'package a\nvar c = \'{P}\'\n',
        'package a\n// {P}\n',
        'package a\nfunc f( {{ "{P}"\n',
        'package a\nvar {P} = 1\n',
        'package a\nvar x = 1{P}\n',
    ]),
    "c": ("c", "c", [
        'const char *s = "{P}";\n',
        '// {P}\nint x;\n',
        '/* {P} */ int x;\n',
        '#define A "{P}"\n',
        'int f( {{ return "{P}"\n',
        'int {P} = 1;\n',
        'int x = 1{P};\n',
    ]),
    "php": ("php", "php", [
        '<?php $s = "{P}";\n',
        "<?php $s = <<<EOT\n{P}\nEOT;\n",
        "<?php $s = <<<'EOT'\n{P}\nEOT;\n",
        '<?php // {P}\n',
        '<?php function f( {{ return "{P}"\n',
        '<?php ${P} = 1;\n',
    ]),
    "rb": ("rb", "ruby", [
        's = "{P}"\n',
        "s = <<~EOT\n{P}\nEOT\n",
        's = %w[{P}]\n',
        '# {P}\n',
        'r = /{P}/\n',
        'def f(\n  "{P}"\n',
        '{P} = 1\n',
    ]),
    "ps1": ("ps1", "powershell", [
        '$s = "{P}"\n',
        '$s = @"\n{P}\n"@\n',
        '# {P}\n',
        '<# {P} #>\n',
        'function f( {{ "{P}"\n',
    ]),
    "sql": ("sql", None, [
        "SELECT '{P}';\n",
        'SELECT "{P}" FROM t;\n',
        '-- {P}\nSELECT 1;\n',
        '/* {P} */ SELECT 1;\n',
        "SELECT FROM WHERE '{P}' ((;\n",
        "SELEC {P} 1;\n",
    ]),
}

BAD = re.compile("[\x00-\x08\x0a-\x1f\x7f\x80-\x9f\u202a-\u202e\u2066-\u2069\u2028\u2029]")
RECORD = re.compile(r"^(\[\S+ (ERROR|WARN |INFO |DEBUG|TRACE) \S+\] |line \d+:\d+ )")


def unsafe_lines(text, stderr):
    out = []
    for line in text.split("\n"):
        if line.lstrip(" \t").startswith("::") or "##[" in line or BAD.search(line):
            out.append(line)
        elif stderr and line and not RECORD.match(line):
            out.append(line)
    return out


def payload(rng):
    return "".join(rng.choice(PAYLOADS) for _ in range(rng.randint(1, 2)))


def run(args, cwd, env):
    p = subprocess.run([zarnu] + args, cwd=cwd, capture_output=True, env=env, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def check(what, rc, out, err, failures):
    if rc not in (0, 1, 2, 3):
        failures.append((what, f"status {rc}", err[-400:]))
    for stream, text in (("stdout", out), ("stderr", err)):
        for line in unsafe_lines(text, stream == "stderr"):
            failures.append((what, stream, line[:300]))


def git(cwd, *args):
    subprocess.run(["git", "-c", "user.name=f", "-c", "user.email=f@f", *args], cwd=cwd, check=True,
                   capture_output=True)


env = dict(os.environ, ZARNU_LOG="warn", ZARNU_LOG_STYLE="never")
for k in [k for k in env if k.startswith("GITHUB_")]:
    del env[k]
failures = []
for r in range(rounds):
    root = os.path.join(work, f"round{r}")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    git(root, "init", "-q")
    git(root, "commit", "-q", "--allow-empty", "-m", "empty")
    files = {}
    fences = []
    for name, (ext, fence, templates) in sorted(LANGS.items()):
        for i, template in enumerate(templates):
            text = template.format(P=payload(rng))
            files[f"{name}{i}.{ext}"] = text
            if fence:
                fences.append(f"# T\n\n```{fence}\n{text}```\n\nafter {payload(rng)}\n")
    files["doc.md"] = "\n".join(fences) or "# T\n"
    for path, text in files.items():
        with open(os.path.join(root, path), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "files")
    for path, text in files.items():
        for fmt in (["--format", "json"], ["--format", "json", "--pretty"], ["--format", "markdown"]):
            rc, out, err = run(["metrics", path] + fmt, root, env)
            check(f"round {r}: metrics {path} {fmt}", rc, out, err, failures)
    for fmt in ("markdown", "json"):
        rc, out, err = run(["top-offenders", ".", "-M", "cyclomatic,cognitive", "-O", fmt], root, env)
        check(f"round {r}: top-offenders {fmt}", rc, out, err, failures)
        rc, out, err = run(["diff", "--from", "HEAD~1", "--to", "HEAD", "-O", fmt], root, env)
        check(f"round {r}: diff {fmt}", rc, out, err, failures)
    if not failures:
        shutil.rmtree(root)

for what, stream, line in failures[:60]:
    print("UNSAFE", what, stream, repr(line))
print(f"{rounds} rounds, {len(failures)} unsafe lines")
sys.exit(1 if failures else 0)
