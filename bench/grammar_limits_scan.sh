#!/usr/bin/env bash
# Runs every Rust or PHP file under the given trees through `zarnu metrics`
# and sorts each file that fails into one of three classes:
#   invalid   the language's own tools refuse it too (rustfmt, which only
#             parses, for Rust; `php -l` for PHP): invalid on purpose, as
#             much of a compiler's test suite is;
#   listed    valid, and it parses once the constructs README lists as
#             grammar limits are rewritten (the rules file: one Perl regex a
#             construct, see grammar_limits/neutralise.pl);
#   unlisted  valid, and it still fails after that rewrite: a construct
#             README does not list, or a fault of our own.
# Prints the counts per class and writes the tables to OUT.
#
#   bench/grammar_limits_scan.sh rust|php ROOT...
#   ZARNU=path     binary (default: build/release/src/cli/zarnu)
#   JOBS=n         parallel processes (default 3)
#   OUT=dir        where status.tsv (every file: path, exit status, first
#                  error) and classes.tsv (failing files: class, path,
#                  forms or first error) go (default: a fresh temporary dir)
#   STATUS=file    take the status table of an earlier run instead of
#                  analysing every file again
#
# rustfmt parses with a newer compiler than the tree may target; syntax it
# has dropped since is named in grammar_limits/rust.oracle.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
lang="${1:-}"
shift || true
case "$lang" in
  rust) ext=rs ;;
  php) ext=php ;;
  *) echo "usage: $0 rust|php ROOT..." >&2; exit 2 ;;
esac
[[ $# -gt 0 ]] || { echo "usage: $0 rust|php ROOT..." >&2; exit 2; }
zarnu="${ZARNU:-$here/../build/release/src/cli/zarnu}"
jobs="${JOBS:-3}"
out="${OUT:-$(mktemp -d)}"
[[ -x "$zarnu" ]] || { echo "no zarnu binary at $zarnu" >&2; exit 1; }
if [[ $lang == rust ]]; then
  command -v rustfmt >/dev/null || { echo "rustfmt is needed" >&2; exit 1; }
else
  command -v php >/dev/null || { echo "php is needed" >&2; exit 1; }
fi
mkdir -p "$out/rewritten"
export ZARNU_BIN="$zarnu" LANG_NAME="$lang" EXT="$ext" OUT_DIR="$out" \
  RULES="$here/grammar_limits/$lang.rules" ORACLE="$here/grammar_limits/$lang.oracle" \
  NEUTRALISE="$here/grammar_limits/neutralise.pl"

# path, exit status, first error diagnostic ("code message"), tab-separated.
status_of() {
  for f in "$@"; do
    local json rc first
    json=$(timeout 300 "$ZARNU_BIN" metrics "$f" 2>/dev/null) && rc=0 || rc=$?
    first=""
    if [[ $rc -ne 0 ]]; then
      first=$(jq -r '[.diagnostics[]? | select(.severity != "warning")][0]
                     | "\(.code) \(.message)"' <<<"$json" 2>/dev/null | tr '\t\n' '  ') || true
    fi
    printf '%s\t%s\t%s\n' "$f" "$rc" "$first"
  done
}

# One failing file: its class line.
classify() {
  local f="$1" copy forms oracle_ok=0 refused="" first line
  copy="$OUT_DIR/rewritten/$(printf '%s' "$f" | md5sum | cut -c1-16).$EXT"
  forms=$(perl "$NEUTRALISE" "$RULES" "$f" 2>&1 >"$copy" | cut -f1 | paste -sd, -)
  if [[ $LANG_NAME == rust ]]; then
    local editions e err
    editions=$(grep -m1 -oE '^//@? *edition: *[0-9]+' "$f" | grep -oE '[0-9]+$' || true)
    for e in $editions 2021 2024 2018 2015; do
      if err=$(rustfmt --edition "$e" --emit stdout <"$f" 2>&1 >/dev/null); then
        oracle_ok=1; break
      fi
      [[ -n $refused ]] || refused=$(grep -m1 '^error' <<<"$err" || true)
    done
    # Syntax dropped since: judge the rewritten copy instead.
    if [[ $oracle_ok -eq 0 && -n $refused ]] && grep -qP -f <(grep -v '^#' "$ORACLE") <<<"$refused"; then
      for e in $editions 2021 2024 2018 2015; do
        if rustfmt --edition "$e" --emit stdout <"$copy" >/dev/null 2>&1; then oracle_ok=1; break; fi
      done
    fi
  else
    if err=$(php -l "$f" 2>&1); then oracle_ok=1; else refused=$(grep -m1 -i 'error' <<<"$err" || true); fi
  fi
  if [[ $oracle_ok -eq 0 ]]; then
    printf 'invalid\t%s\t%s\n' "$f" "${refused:-refused}"
    return
  fi
  local json rc
  json=$(timeout 300 "$ZARNU_BIN" metrics "$copy" 2>/dev/null) && rc=0 || rc=$?
  if [[ $rc -eq 0 ]]; then
    printf 'listed\t%s\t%s\n' "$f" "$forms"
    return
  fi
  first=$(jq -r '[.diagnostics[]? | select(.severity != "warning")][0] | "\(.code) \(.message)"' <<<"$json" 2>/dev/null | tr '\t\n' '  ') || true
  line=$(grep -oE 'line [0-9]+' <<<"$first" | head -1 | cut -d' ' -f2 || true)
  local text=""
  [[ -n $line ]] && text=$(sed -n "${line}p" "$copy" | tr '\t' ' ' | sed 's/^ *//' | cut -c1-120)
  # A test whose expected-error annotation (`//~ ERROR`, `//~^ ERROR` for
  # the line above) names the failing line is invalid on purpose, even where
  # the compiler refuses it only after parsing.
  if [[ -n $line && -n $(perl -ne 'if (m{//~(\^*)} && $. - length($1) == '"$line"') { print "y"; exit }' "$f") ]]; then
    printf 'invalid\t%s\tannotated error at line %s: %s\n' "$f" "$line" "$text"
    return
  fi
  printf 'unlisted\t%s\t%s: %s\n' "$f" "$first" "$text"
}
export -f status_of classify

if [[ -n ${STATUS:-} ]]; then
  [[ $STATUS -ef $out/status.tsv ]] || cp "$STATUS" "$out/status.tsv"
else
  for root in "$@"; do find "$root" -name "*.$ext" -type f -print0; done | sort -z |
    xargs -0 -n 40 -P "$jobs" bash -c 'status_of "$@"' _ >"$out/status.tsv"
fi

awk -F'\t' '$2 != 0 { print $1 }' "$out/status.tsv" |
  xargs -d '\n' -n 1 -P "$jobs" bash -c 'classify "$1"' _ | sort >"$out/classes.tsv"

total=$(wc -l <"$out/status.tsv")
failing=$(awk -F'\t' '$2 != 0' "$out/status.tsv" | wc -l)
echo "$lang: $total files, $failing fail"
for class in invalid listed unlisted; do
  printf '  %-9s %6d\n' "$class" "$(awk -F'\t' -v c="$class" '$1 == c' "$out/classes.tsv" | wc -l)"
done
echo "  forms of the listed files:"
awk -F'\t' '$1 == "listed" { n = split($3, f, ","); for (i = 1; i <= n; i++) c[f[i]]++ }
            END { for (k in c) printf "    %-40s %6d\n", k, c[k] }' "$out/classes.tsv" | sort
echo "tables: $out/status.tsv $out/classes.tsv"
