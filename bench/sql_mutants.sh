#!/usr/bin/env bash
# Slips in real SQL files: `zarnu metrics` over seeded one-edit mutants of
# the SQL corpora. Each mutant deletes or inserts one ";", one quote (' or
# ") or one bracket (( ) [ ]), swaps two neighbouring letters of a keyword,
# deletes a keyword, or joins two statements onto one line without their
# ";" (a ";" that ends its line is deleted with the line break after it).
# Printed: the mutants by kind of edit, those that lose a changing
# statement (a delete, update, insert, merge, drop, truncate or alter_table
# count falls) and how many of those say so (a new unparsable segment, more
# lines in unparsable segments, or a new diagnostic), then every mutant that
# loses one silently (goal: none), with its file, line and edit. The status
# is 1 when there is such a mutant.
# Not run by CI.
#
# PostgreSQL judges: where its server is installed ($PG_BIN), each silent
# mutant of a file measured as PostgreSQL is run by psql on a scratch
# cluster, and so is its file. A mutant that adds no syntax error (SQLSTATE
# 42601: the same messages, no more of them) and has the server parse no
# fewer statements (a quote that pairs anew may swallow statements without
# an error) is valid SQL to PostgreSQL, or as invalid as its file was
# there, and loses nothing: DROP TABLE x with DROP deleted is the query
# TABLE x. Those are counted apart.
#
#   bench/sql_mutants.sh
#   ZARNU=path     the binary (default build/release/src/cli/zarnu)
#   MUTANTS=2000   mutants
#   SEED=1         the seed of the choice of files, edits and places
#   JOBS=3         mutants measured at once
#   KEEP=DIR       copies each silent mutant there, as N.sql
#   PG_BIN=/usr/lib/postgresql/15/bin   initdb and pg_ctl of the judge
#                  (none there, or no psql: every silent mutant counts)
#
# Corpora: bench/sql_dialects/*.sql (their first line names the dialect),
# PostgreSQL's regression SQL ($PG_REGRESS, see bench/sql_corpus_lib.sh) and
# the SQL scripts under /usr/share/postgresql/15, both measured as
# PostgreSQL. An edit never touches the dialect line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=$(realpath "${ZARNU:-$here/build/release/src/cli/zarnu}")
[ -x "$zarnu" ] || { echo "no executable at $zarnu" >&2; exit 2; }
. "$here/bench/sql_corpus_lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/bench/sql_dialects/*.sql "$work/corpus/"
sql_pg_regress_copies "$work/corpus/regress"
if [ -d /usr/share/postgresql/15 ]; then
  mkdir -p "$work/corpus/share"
  while IFS= read -r -d '' f; do
    name=${f#/usr/share/postgresql/15/}
    { echo '-- sqlfluff:dialect:postgres'; cat "$f"; } >"$work/corpus/share/${name//\//_}"
  done < <(find /usr/share/postgresql/15 -name '*.sql' -print0)
fi

# The judge's scratch cluster, on a socket only; initdb refuses root.
pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
pg_dir=
if [ -x "$pg_bin/initdb" ] && [ -x "$pg_bin/pg_ctl" ] && command -v psql >/dev/null; then
  pg_dir=$(mktemp -d)
  as_pg=()
  if [ "$(id -u)" = 0 ]; then
    chown postgres "$pg_dir"
    as_pg=(runuser -u postgres --)
  fi
  pg_user=$(stat -c %U "$pg_dir")
  if "${as_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U "$pg_user" >/dev/null 2>&1 &&
     "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w \
       -o "-k $pg_dir -c listen_addresses= -c fsync=off -c log_statement=all -c 'log_line_prefix=%d|'" \
       start >/dev/null 2>&1; then
    trap '"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1; rm -rf "$work" "$pg_dir"' EXIT
    export PGHOST=$pg_dir PGPORT=5432 PGUSER=$pg_user
  else
    echo "no PostgreSQL judge: its scratch cluster did not start" >&2
    pg_dir=
  fi
fi

python3 - "$zarnu" "$work" "${MUTANTS:-2000}" "${SEED:-1}" "${JOBS:-3}" "${KEEP:-}" "$pg_dir" <<'PY'
import collections, concurrent.futures, json, os, random, re, subprocess, sys

zarnu, work, count, seed, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
keep, pg_dir = sys.argv[6], sys.argv[7]
judge = pg_dir != ""
corpus = os.path.join(work, "corpus")
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs if f.endswith(".sql"))
rng = random.Random(seed)

CHANGING = ["delete", "update", "insert", "merge", "drop", "truncate", "alter_table"]
KEYWORDS = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "DROP", "TRUNCATE", "ALTER", "CREATE", "TABLE",
            "FROM", "WHERE", "INTO", "VALUES", "SET", "JOIN", "GROUP", "ORDER", "BEGIN", "END", "COMMIT",
            "GRANT", "REVOKE", "VIEW", "INDEX", "FUNCTION", "RETURNS", "WITH", "UNION", "USING", "AS", "ON"}

def texts():
    cache = {}
    def get(path):
        if path not in cache:
            with open(path, "rb") as fh:
                cache[path] = fh.read().decode("utf-8", "surrogateescape")
        return cache[path]
    return get
text_of = texts()

def body_start(text):
    return text.index("\n") + 1 if "\n" in text else len(text)

def mutate(text):
    """One edit past the dialect line: (kind, offset, new text), or None."""
    start = body_start(text)
    kind = rng.choice(["delete ;", "insert ;", "delete quote", "insert quote", "delete bracket",
                       "insert bracket", "swap letters", "delete keyword", "join lines"])
    body = text[start:]
    if kind == "join lines":
        # a ";" and the white space after it, which holds a line break,
        # become one blank before the next statement
        places = [m for m in re.finditer(r";[ \t]*\r?\n\s*(?=\S)", body)]
        if not places:
            return None
        m = rng.choice(places)
        at = start + m.start()
        return kind, at, text[:at] + " " + text[start + m.end():]
    if kind in ("delete ;", "delete quote", "delete bracket"):
        chars = {"delete ;": ";", "delete quote": "'\"", "delete bracket": "()[]"}[kind]
        places = [i for i, c in enumerate(body) if c in chars]
        if not places:
            return None
        at = start + rng.choice(places)
        return kind, at, text[:at] + text[at + 1:]
    if kind.startswith("insert"):
        c = {"insert ;": ";", "insert quote": rng.choice("'\""), "insert bracket": rng.choice("()[]")}[kind]
        at = start + rng.randrange(len(body) + 1)
        return kind, at, text[:at] + c + text[at:]
    words = []
    i = 0
    while i < len(body):
        if body[i].isalpha() or body[i] == "_":
            j = i
            while j < len(body) and (body[j].isalnum() or body[j] == "_"):
                j += 1
            if body[i:j].upper() in KEYWORDS and (kind == "delete keyword" or len(set(body[i:j].upper())) > 1):
                words.append((i, j))
            i = j
        else:
            i += 1
    if not words:
        return None
    i, j = rng.choice(words)
    if kind == "delete keyword":
        while j < len(body) and body[j] in " \t":
            j += 1
        at = start + i
        return kind, at, text[:at] + text[start + j:]
    while True:
        k = rng.randrange(i, j - 1)
        if body[k].upper() != body[k + 1].upper():
            break
    at = start + k
    return kind, at, text[:at] + text[at + 1] + text[at] + text[at + 2:]

def measure(path):
    out = subprocess.run([zarnu, "metrics", path], capture_output=True).stdout
    report = json.loads(out)
    m = report["root"]["metrics"]
    counts = {k: m.get("sql.statement.kind_count." + k, 0) for k in CHANGING}
    codes = collections.Counter(d["code"] for d in report["diagnostics"])
    return counts, (m.get("sql.parser.unparsable_segment_count", 0), m.get("sql.parser.unparsable_line_count", 0)), codes

def syntax_errors(path, n):
    """PostgreSQL's syntax errors (SQLSTATE 42601) running the file with
    psql in a database of its own, as a multiset of messages, and the
    number of statements the server parsed (its log)."""
    db = f"judge{n}"
    psql = ["psql", "-X", "-q", "-d", "postgres", "-c"]
    subprocess.run(psql + [f"CREATE DATABASE {db}"], capture_output=True)
    env = dict(os.environ, PGOPTIONS="-c statement_timeout=5s")
    try:
        out = subprocess.run(["psql", "-X", "-q", "-d", db, "-v", "VERBOSITY=verbose", "-f", path],
                             capture_output=True, stdin=subprocess.DEVNULL, env=env, timeout=300).stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout or b""
    subprocess.run(psql + [f"DROP DATABASE {db} WITH (FORCE)"], capture_output=True)
    text = out.decode("utf-8", "replace")
    with open(os.path.join(pg_dir, "log"), "rb") as fh:
        parsed = sum(1 for line in fh if line.startswith(f"{db}|LOG:  statement: ".encode()))
    return collections.Counter(m.group(1) for m in re.finditer(r"^psql:.*?:\d+: ERROR:  42601: (.*)$", text, re.M)), parsed

def valid_to_postgres(path, target, n):
    with open(path, "rb") as fh:
        if not fh.readline().startswith(b"-- sqlfluff:dialect:postgres"):
            return False
    (before, parsed_before), (after, parsed_after) = syntax_errors(path, 2 * n), syntax_errors(target, 2 * n + 1)
    return not (after - before) and parsed_after >= parsed_before

mutants = []
while len(mutants) < count:
    path = rng.choice(files)
    edit = mutate(text_of(path))
    if edit is None or edit[2] == text_of(path):
        continue
    n = len(mutants)
    out = os.path.join(work, "m", str(n))
    os.makedirs(out)
    target = os.path.join(out, os.path.basename(path))
    with open(target, "wb") as fh:
        fh.write(edit[2].encode("utf-8", "surrogateescape"))
    mutants.append((path, edit[0], edit[1], target))

with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    valid = dict(zip(files, pool.map(measure, files)))
    measured = list(pool.map(lambda m: measure(m[3]), mutants))

by_kind = collections.Counter(m[1] for m in mutants)
losing = said = 0
silent = []
quiet = []
for (path, kind, at, target), (counts, unparsable, codes) in zip(mutants, measured):
    v_counts, v_unparsable, v_codes = valid[path]
    fallen = [k for k in CHANGING if counts[k] < v_counts[k]]
    if not fallen:
        continue
    losing += 1
    if any(u > v for u, v in zip(unparsable, v_unparsable)) or any(codes[c] > v_codes[c] for c in codes):
        said += 1
        continue
    quiet.append((path, kind, at, target, counts, fallen))
if judge:
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        judged = list(pool.map(lambda q: valid_to_postgres(q[1][0], q[1][3], q[0]), enumerate(quiet)))
else:
    judged = [False] * len(quiet)
valid_sql = []
for (path, kind, at, target, counts, fallen), ok in zip(quiet, judged):
    v_counts = valid[path][0]
    text = text_of(path)
    line = text.count("\n", 0, at) + 1
    where = (f"{os.path.relpath(path, corpus)}:{line}: {kind}: "
             + ", ".join(f"{k} {v_counts[k]} -> {counts[k]}" for k in fallen))
    if ok:
        valid_sql.append(where)
        continue
    silent.append(where)
    if keep:
        os.makedirs(keep, exist_ok=True)
        with open(target, "rb") as src, open(os.path.join(keep, f"{len(silent)}.sql"), "wb") as dst:
            dst.write(src.read())

print(f"{len(mutants)} mutants of {len(files)} files (seed {seed}): "
      + ", ".join(f"{by_kind[k]} {k}" for k in sorted(by_kind)))
print(f"losing a changing statement: {losing}, of which flagged by unparsable text or a new diagnostic: {said}")
if judge:
    print(f"losing none to PostgreSQL (no new syntax error there): {len(valid_sql)}")
    for v in valid_sql:
        print("  " + v)
else:
    print("no PostgreSQL judge: every quiet loss counts")
print(f"losing one silently: {len(silent)}")
for s in silent:
    print("  " + s)
sys.exit(1 if silent else 0)
PY
