#!/usr/bin/env bash
# How much real dialect SQL the SQL front-end leaves unparsable, and whether
# it flags a missing WHERE on statements that have one.
#
#   bench/sql_dialects.sh [ZARNU]
#
# Corpora: bench/sql_dialects/*.sql (one file per dialect, written from each
# dialect's documented syntax; the first line names the dialect) and, when it
# is there, PostgreSQL's regression SQL under $PG_REGRESS (default
# /work/corpora/pg/postgresql-15.18/src/test/regress/sql; get it with
# `apt-get source postgresql-15`, which needs a deb-src entry). The regression
# files are measured as PostgreSQL: a copy of each gets the dialect line.
#
# Prints, per corpus, the statements, the unparsable segments per 100
# statements (goal: at most 1.0), and the UPDATE and DELETE statements
# flagged "without WHERE" whose statement text holds a WHERE outside brackets
# (goal: 0; a WHERE inside brackets belongs to a subquery and does not count).
set -uo pipefail
cd "$(git rev-parse --show-toplevel)" || exit 2
zarnu=$(realpath "${1:-build/release/src/cli/zarnu}")
[ -x "$zarnu" ] || { echo "no executable at $zarnu" >&2; exit 2; }
. bench/sql_corpus_lib.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sql_pg_regress_copies "$work/postgres_regress"

export zarnu
run() {  # corpus-name files… : one JSON report per line, with the file name
  local name=$1; shift
  for f in "$@"; do
    printf '%s\t%s\t' "$name" "$f"
    "$zarnu" metrics "$f" 2>/dev/null | tr -d '\n'
    echo
  done
}
{
  for f in bench/sql_dialects/*.sql; do
    [ -e "$f" ] || continue
    run "$(sed -n '1s/.*dialect:\([a-z0-9]*\).*/\1/p' "$f")" "$f"
  done
  files=("$work"/postgres_regress/*.sql)
  [ -e "${files[0]}" ] && run postgres_regress "${files[@]}"
} | python3 -c '
import json, re, sys

def where_outside_brackets(text):
    text = re.sub(r"--[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"\x27(?:[^\x27]|\x27\x27)*\x27", "\x27\x27", text)
    depth = 0
    for m in re.finditer(r"[()]|\bwhere\b", text, flags=re.I):
        t = m.group(0)
        if t == "(":
            depth += 1
        elif t == ")":
            depth = max(depth - 1, 0)
        elif depth == 0:
            return True
    return False

totals = {}
for line in sys.stdin:
    name, path, report = line.rstrip("\n").split("\t", 2)
    t = totals.setdefault(name, {"files": 0, "statements": 0, "unparsable": 0, "flags": 0, "false": []})
    t["files"] += 1
    try:
        j = json.loads(report)
    except ValueError:
        t["false"].append(path + ": no report")
        continue
    m = j.get("root", {}).get("metrics", {})
    if "sql.statement.count" not in m:
        t["false"].append(path + ": no metrics")
        continue
    t["statements"] += int(m["sql.statement.count"])
    t["unparsable"] += int(m["sql.parser.unparsable_segment_count"])
    data = open(path, "rb").read()
    for c in j.get("contributions", []):
        if not c["reason"].endswith("_without_where"):
            continue
        t["flags"] += 1
        s = c["span"]
        # The whole statement around the flagged one: a broken parse may end
        # the flagged segment before its WHERE.
        # A flagged statement nested in brackets (a CTE) is judged on its own text.
        for space in j["root"]["spaces"]:
            sp = space["span"]
            if sp["start_byte"] <= s["start_byte"] < max(sp["end_byte"], sp["start_byte"] + 1):
                before = data[sp["start_byte"]:s["start_byte"]]
                if before.count(b"(") <= before.count(b")"):
                    s = sp
                break
        text = data[s["start_byte"]:s["end_byte"]].decode("utf-8", "replace")
        if where_outside_brackets(text):
            t["false"].append("%s:%d: %s" % (re.sub(r"^/tmp/[^/]*/", "", path), s["start_line"], " ".join(text.split())[:100]))

print("%-18s %6s %10s %11s %9s %13s %12s" % ("corpus", "files", "statements", "unparsable", "per 100", "without WHERE", "false flags"))
all_ = {"files": 0, "statements": 0, "unparsable": 0, "flags": 0, "false": []}
for name in sorted(totals):
    t = totals[name]
    for k in ("files", "statements", "unparsable", "flags"):
        all_[k] += t[k]
    all_["false"] += t["false"]
    per = 100.0 * t["unparsable"] / max(t["statements"], 1)
    print("%-18s %6d %10d %11d %9.2f %13d %12d" % (name, t["files"], t["statements"], t["unparsable"], per, t["flags"], len(t["false"])))
per = 100.0 * all_["unparsable"] / max(all_["statements"], 1)
print("%-18s %6d %10d %11d %9.2f %13d %12d" % ("all", all_["files"], all_["statements"], all_["unparsable"], per, all_["flags"], len(all_["false"])))
for f in all_["false"]:
    print("false flag: " + f)
'
