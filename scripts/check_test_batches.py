#!/usr/bin/env python3
"""Checks that a build, which compiles the library and test files in batches
(and the test files, without a compiler launcher, with a shared header read
first), binds every call and reference to the same function as each file
compiled alone, as written. A name that another file of the batch declares
too, or that the shared header brings in, could otherwise pick a different
overload without a word.

Both forms are compiled to assembly at -O0 (no inlining, so every call shows),
and for each function the file defines the symbols it refers to are compared.

usage: scripts/check_test_batches.py <build dir> [jobs] [path filter]
The batches are the build's batches/<target>_<n>.cpp files, which include the
files by their path under tests/ or src/.
Exit status 1 when a function refers to other symbols in its batch.
"""
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Functions of the C++ library: its own inline code (exception clean-ups) may
# come out differently or not at all in a batch; what it calls is its own.
LIBRARY = ('_ZNSt', '_ZNKSt', '_ZSt', '_ZN9__gnu_cxx', '_ZNK9__gnu_cxx', '_ZNSa', '_ZZNSt', '_ZZNKSt')
# The unit's start-up code and the compiler's numbered exit handlers of
# static objects (__tcf_N): their names follow their place in the unit.
STARTUP = ('_GLOBAL__sub_I', '_Z41__static_initialization_and_destruction', '__tcf_')


# A batch file zarnu_write_batches writes.
BATCH = re.compile(r'/batches/[^/]+_\d+\.cpp$')


def source_dir(build):
    """The source tree the build was configured from."""
    for line in open(os.path.join(build, 'CMakeCache.txt')):
        if line.startswith('CMAKE_HOME_DIRECTORY:'):
            return line.split('=', 1)[1].strip()
    sys.exit('%s has no CMakeCache.txt naming its sources' % build)


def command_words(words, keep_header):
    """The compile command without output, dependency and source arguments."""
    kept, skip = [], False
    for w in words:
        if skip:
            skip = False
        elif w in ('-o', '-c', '-MF', '-MT') or (w == '-include' and not keep_header):
            skip = True
        elif w not in ('-MD', '-Winvalid-pch'):
            kept.append(w)
    if os.path.basename(kept[0]) == 'ccache':
        kept = kept[1:]  # the launcher: compile directly
    if kept[0].endswith('ccache/c++'):
        kept[0] = '/usr/bin/c++'
    return kept


def compile_to_assembly(build, words, source, out):
    cmd = words + ['-O0', '-g0', '-w', '-S', '-o', out, source]
    run = subprocess.run(cmd, cwd=build, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError('compile failed: %s\n%s' % (' '.join(cmd), run.stderr[-3000:]))
    return out


def references(assembly):
    """Function name -> multiset of the symbols its instructions name."""
    funcs, current, is_function = {}, None, set()
    for line in open(assembly):
        text = line.strip()
        if text.startswith('.type') and '@function' in text:
            is_function.add(text.split()[1].rstrip(','))
            continue
        label = re.match(r'^([^\s:]+):$', line.rstrip('\n'))
        if label and label.group(1) in is_function:
            current = label.group(1)
            funcs[current] = collections.Counter()
            continue
        if current is None:
            continue
        if text.startswith('.size'):
            current = None
            continue
        if text.startswith(('.', '#')):
            continue
        parts = text.split(None, 1)
        if len(parts) < 2:
            continue
        operands = re.sub(r'\.L\w+|%\w+|\$-?\w+|"[^"]*"', ' ', parts[1])
        for token in re.findall(r'[A-Za-z_$][\w$.]*(?:@PLT|@GOTPCREL)?(?=\(|@|\s|,|$)', operands):
            funcs[current][token.split('@')[0]] += 1
    return funcs


def check(build, scratch, unit):
    source, unit_words, members = unit
    tag = re.sub(r'\W', '_', os.path.relpath(source, build))
    together = references(compile_to_assembly(build, unit_words, source, os.path.join(scratch, tag + '.s')))
    problems, compared = [], 0
    for member, words in members:
        out = os.path.join(scratch, tag + '__' + re.sub(r'\W', '_', os.path.basename(member)) + '.s')
        alone = references(compile_to_assembly(build, words, member, out))
        for name, refs in alone.items():
            if name.startswith(STARTUP):
                continue
            if name not in together:
                if not name.startswith(LIBRARY):
                    problems.append('%s: %s is not compiled in the batch' % (member, name))
                continue
            compared += 1
            if refs != together[name] and not name.startswith(LIBRARY):
                problems.append('%s: %s refers alone to %s, in the batch to %s' % (
                    member, name, dict(refs - together[name]), dict(together[name] - refs)))
    return source, compared, problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    only = sys.argv[3] if len(sys.argv) > 3 else ''
    roots = [os.path.join(source_dir(build), folder) for folder in ('tests', 'src')]

    def member(path):
        return next((os.path.join(root, path) for root in roots if os.path.exists(os.path.join(root, path))),
                    os.path.join(roots[0], path))
    units = []
    for entry in json.load(open(os.path.join(build, 'compile_commands.json'))):
        source = entry['file']
        if only not in source:
            continue
        words = shlex.split(entry['command'])
        if BATCH.search(source) and source.startswith(build + os.sep):
            members = [member(m) for m in re.findall(r'#include "([^"]+)"', open(source).read())]
        elif '-include' in words and '/tests/' in source and source.endswith('_test.cpp'):
            members = [source]  # a file outside the batches still reads the shared header
        else:
            continue
        units.append((source, command_words(words, True), [(m, command_words(words, False)) for m in members]))
    if not units:
        sys.exit('no batched code in %s' % build)
    total, failed = 0, 0
    with tempfile.TemporaryDirectory(prefix='test-batches-') as scratch:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for source, compared, problems in pool.map(lambda u: check(build, scratch, u), units):
                total += compared
                failed += len(problems)
                print('%s: %d functions, %d differ' % (os.path.relpath(source, build), compared, len(problems)), flush=True)
                for problem in problems:
                    print('   ', problem)
    print('%d functions compared, %d differ' % (total, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
