#!/usr/bin/env bash
# SQL dialect choice on a corpus that is all PostgreSQL: every .sql file under
# the corpus is measured twice, once with the dialect the file's own markers
# choose, once with a directive line for postgres appended (after the last
# statement, so no span moves). Each file must give the same statements
# (kind, start and end) both ways: a file whose inferred dialect loses,
# merges or splits statements is listed, and the script fails. Prints the
# inferred dialects and the statement totals. Not run by CI.
#
#   bench/sql_corpus.sh
#   ZARNU=build/release/src/cli/zarnu   the binary measured
#   CORPUS=/usr/share/postgresql/15     the PostgreSQL tree (Debian's postgresql-15)
#   JOBS=4                              files measured at a time
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=${ZARNU:-"$here/build/release/src/cli/zarnu"}
corpus=${CORPUS:-/usr/share/postgresql/15}
jobs=${JOBS:-4}

if [ ! -x "$zarnu" ]; then
    echo "no zarnu binary at $zarnu (build it, or set ZARNU)" >&2
    exit 2
fi
if [ ! -d "$corpus" ]; then
    echo "no corpus at $corpus (apt-get install postgresql-15, or set CORPUS)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$zarnu" "$corpus" "$work" "$jobs" <<'EOF'
import collections, concurrent.futures, json, os, subprocess, sys

zarnu, corpus, work, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names if f.endswith('.sql'))

def measure(path):
    run = subprocess.run([zarnu, 'metrics', path], capture_output=True)
    if run.returncode != 0:
        raise SystemExit(f'{path}: zarnu exited with {run.returncode}: {run.stderr.decode(errors="replace")}')
    out = json.loads(run.stdout)
    metrics = out['root']['metrics']
    dialect = next(k for k in metrics if k.startswith('sql.dialect.is_'))[len('sql.dialect.is_'):]
    statements = [(s['name'], s['span']['start_line'], s['span']['end_line']) for s in out['root']['spaces']]
    return dialect, statements

def one(item):
    index, path = item
    text = open(path, 'rb').read()
    forced = os.path.join(work, f'{index}.sql')
    with open(forced, 'wb') as f:
        f.write(text + (b'' if text.endswith(b'\n') or not text else b'\n') + b'-- sqlfluff:dialect:postgres\n')
    return path, measure(path), measure(forced)

with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    results = list(pool.map(one, enumerate(files)))

dialects = collections.Counter(inferred[0] for _, inferred, _ in results)
differ = [(p, i, f) for p, i, f in results if i[1] != f[1]]
for path, (dialect, got), (_, want) in differ:
    print(f'{os.path.relpath(path, corpus)}: inferred {dialect} gives {len(got)} statements, postgres {len(want)}')
print(f'files: {len(files)}; inferred dialects: ' + ', '.join(f'{d} {n}' for d, n in sorted(dialects.items())))
print(f'statements: {sum(len(i[1]) for _, i, _ in results)} as inferred, '
      f'{sum(len(f[1]) for _, _, f in results)} as postgres')
print(f'files whose statements differ from the postgres parse: {len(differ)}')
sys.exit(1 if differ else 0)
EOF
