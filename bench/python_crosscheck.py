#!/usr/bin/env python3
"""Cross-checks the function-level cyclomatic numbers of `zarnu metrics`
against an independent count made with CPython's own `ast` module, file by
file, over a directory tree (a Python standard library by default).

The reference counts the same decision points as the Python front-end:
if/elif, for, while, each except handler, each match case and guard, conditional
expressions, each comprehension `for` and `if`, and one per extra operand of
an and/or chain. A function owns what lies in its parameters, annotations and
body, except nested functions, lambdas and classes (spaces of their own,
with their defaults and bases); decorators belong to the enclosing space. Functions are matched by name and
the line of `def` (or `async`).

    bench/python_crosscheck.py [ZARNU] [DIR] [--show N]

Not run by CI.
"""
import argparse
import ast
import collections
import json
import os
import subprocess
import sys
import warnings

SPACES = (ast.FunctionDef, ast.AsyncFunctionDef, ast.Lambda, ast.ClassDef)


def decisions_of(function):
    """Own decision points of a function node."""
    count = 0
    pending = []
    args = function.args
    pending.extend(d for d in args.defaults)
    pending.extend(d for d in args.kw_defaults if d is not None)
    for a in args.posonlyargs + args.args + args.kwonlyargs + [args.vararg, args.kwarg]:
        if a is not None and a.annotation is not None:
            pending.append(a.annotation)
    if function.returns is not None:
        pending.append(function.returns)
    pending.extend(function.body)
    while pending:
        node = pending.pop()
        if isinstance(node, SPACES):
            # Its decorators are evaluated here; the rest, a class's bases
            # and a function's defaults included, is its own.
            pending.extend(getattr(node, "decorator_list", []))
            continue
        if isinstance(node, (ast.If, ast.For, ast.AsyncFor, ast.While, ast.ExceptHandler, ast.IfExp)):
            count += 1
        elif isinstance(node, ast.match_case):
            count += 1 if node.guard is None else 2
        elif isinstance(node, ast.comprehension):
            count += 1 + len(node.ifs)
        elif isinstance(node, ast.BoolOp):
            count += len(node.values) - 1
        pending.extend(ast.iter_child_nodes(node))
    return count


def reference(path):
    with open(path, "rb") as f:
        source = f.read()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        tree = ast.parse(source, filename=path)
    result = {}
    for node in ast.walk(tree):
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
            result[(node.name, node.lineno)] = decisions_of(node) + 1
    return result


def measured(zarnu, path):
    run = subprocess.run([zarnu, "metrics", path], capture_output=True, timeout=120)
    if run.returncode not in (0, 1):
        return None, run.returncode, []
    if not run.stdout:
        # Refused before the analysis (e.g. not UTF-8): logged, no report.
        return {}, run.returncode, [{"message": run.stderr.decode(errors="replace").strip()}]
    report = json.loads(run.stdout)
    result = {}
    pending = [report["root"]]
    while pending:
        space = pending.pop()
        if space["kind"] == "function":
            key = (space["name"], space["span"]["start_line"])
            result[key] = space["metrics"]["cyclomatic"]
        pending.extend(space["spaces"])
    return result, run.returncode, report["diagnostics"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zarnu", nargs="?", default="build/release/src/cli/zarnu")
    parser.add_argument("dir", nargs="?", default="/usr/lib/python3.11")
    parser.add_argument("--show", type=int, default=10, help="mismatches to print")
    options = parser.parse_args()

    files = []
    for d, dirs, names in os.walk(options.dir):
        dirs[:] = [x for x in dirs if x != "site-packages"]  # installed packages, not the library
        files.extend(os.path.join(d, name) for name in names if name.endswith(".py"))
    files.sort()
    stats = collections.Counter()
    mismatches = []
    failures = []
    diagnosed = []
    for path in files:
        stats["files"] += 1
        try:
            expected = reference(path)
        except (SyntaxError, ValueError):
            stats["files the reference cannot parse"] += 1
            continue
        got, status, diagnostics = measured(options.zarnu, path)
        if got is None:
            failures.append((path, status))
            continue
        if diagnostics:
            stats["files with syntax diagnostics"] += 1
            diagnosed.append((path, diagnostics[0]["message"]))
        for key, value in expected.items():
            if key not in got:
                stats["functions not found"] += 1
                mismatches.append((path, key, value, None, bool(diagnostics)))
            elif got[key] != value:
                stats["functions that differ"] += 1
                mismatches.append((path, key, value, got[key], bool(diagnostics)))
            else:
                stats["functions that agree"] += 1
        stats["functions found only by zarnu"] += len(set(got) - set(expected))

    for name, value in stats.items():
        print(f"{name:34} {value}")
    in_clean = [m for m in mismatches if not m[4]]
    print(f"{'differences in clean files':34} {len(in_clean)}")
    for path, (name, line), want, have, _ in in_clean[: options.show]:
        print(f"  {path}:{line} {name}: reference {want}, zarnu {have}")
    for path, message in diagnosed[: options.show]:
        print(f"  diagnostics in {path}: {message} ...")
    for path, status in failures:
        print(f"FAILED with status {status}: {path}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
