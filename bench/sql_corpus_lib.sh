# Sourced by the SQL bench scripts: PostgreSQL's regression SQL, measured as
# PostgreSQL.
#
#   sql_pg_regress_copies DIR
#
# Copies every .sql file under $PG_REGRESS (default
# /work/corpora/pg/postgresql-15.18/src/test/regress/sql; get it with
# `apt-get source postgresql-15`, which needs a deb-src entry) into DIR, each
# with a first line naming the dialect; says so and copies nothing when the
# folder is missing.
sql_pg_regress_copies() {
  local out=$1 pg=${PG_REGRESS:-/work/corpora/pg/postgresql-15.18/src/test/regress/sql} f
  mkdir -p "$out"
  if [ ! -d "$pg" ]; then
    echo "skip: $pg is missing" >&2
    return 0
  fi
  for f in "$pg"/*.sql; do
    { echo '-- sqlfluff:dialect:postgres'; cat "$f"; } >"$out/$(basename "$f")"
  done
}
