#!/usr/bin/env bash
# Whether the SQL front-end accounts for all of a file's text and names only
# real objects, per dialect:
#   - code bytes that no statement, unparsable segment or client input
#     (psql or sqlcmd command lines, COPY rows) covers (goal: 0);
#   - written or read objects that are reserved words or names of functions
#     the file calls (goal: 0);
#   - unparsable segments per 100 statements.
#
#   bench/sql_coverage.sh [BUILD_DIR]
#
# BUILD_DIR (default build/release) must hold bench/sql_coverage, built with
# -DZARNU_BUILD_BENCH=ON (`cmake --build BUILD_DIR --target sql_coverage`).
# Corpora: bench/sql_dialects/*.sql (one file per dialect, written from each
# dialect's documented syntax, one construct per statement; the first line
# names the dialect) and PostgreSQL's regression SQL under $PG_REGRESS
# (default /work/corpora/pg/postgresql-15.18/src/test/regress/sql), measured
# as PostgreSQL. SHOW=1 prints each file's statements, objects and uncovered
# text.
set -uo pipefail
cd "$(git rev-parse --show-toplevel)" || exit 2
tool=$(realpath "${1:-build/release}/bench/sql_coverage")
[ -x "$tool" ] || { echo "no executable at $tool (build the sql_coverage target)" >&2; exit 2; }
. bench/sql_corpus_lib.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sql_pg_regress_copies "$work/regress"

show=()
[ "${SHOW:-0}" = 1 ] && show=(--show)
{
  "$tool" "${show[@]}" bench/sql_dialects/*.sql
  files=("$work"/regress/*.sql)
  [ -e "${files[0]}" ] && "$tool" "${show[@]}" "${files[@]}" | sed "s|^$work/regress/|postgres_regress/|"
} | python3 -c '
import re, sys
totals = {}
for line in sys.stdin:
    if not line.startswith(("bench/", "postgres_regress/")) or "\t" not in line:
        if line.startswith("  "):
            sys.stderr.write(line)
        continue
    path, dialect, *rest = line.rstrip("\n").split("\t")
    name = "postgres_regress" if path.startswith("postgres_regress/") else dialect
    t = totals.setdefault(name, [0, 0, 0, 0, 0])
    t[0] += 1
    for i, field in enumerate(rest):
        m = re.match(r"(\d+) ", field)
        if m:
            t[i + 1] += int(m.group(1))
print("%-18s %6s %10s %11s %9s %15s %13s" % ("corpus", "files", "statements", "unparsable", "per 100", "uncovered bytes", "false objects"))
all_ = [0, 0, 0, 0, 0]
for name in sorted(totals):
    t = totals[name]
    all_ = [a + b for a, b in zip(all_, t)]
    print("%-18s %6d %10d %11d %9.2f %15d %13d" % (name, t[0], t[1], t[2], 100.0 * t[2] / max(t[1], 1), t[3], t[4]))
print("%-18s %6d %10d %11d %9.2f %15d %13d" % ("all", all_[0], all_[1], all_[2], 100.0 * all_[2] / max(all_[1], 1), all_[3], all_[4]))
'
