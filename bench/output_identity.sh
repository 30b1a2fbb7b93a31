#!/usr/bin/env bash
# Records every output of `zarnu metrics` (compact JSON, pretty JSON and
# Markdown) and of `zarnu top-offenders` over the benchmark corpora and the
# test fixtures, then compares a later build against that record, so a
# refactoring can show that no byte of any report, status or message moved.
#
#   bench/output_identity.sh record DIR [ZARNU]
#   bench/output_identity.sh compare DIR [ZARNU]
#
# ZARNU defaults to build/release/src/cli/zarnu. Corpora: the C headers under
# /usr/include, Debian's golang-1.19-src, the Python 3.11 library, the
# PowerShell scripts the machine ships, and tests/fixtures. Set CORPORA to a
# space-separated list of folders to use others (for SQL, e.g.
# "/usr/share/postgresql/15 tests/fixtures"; for JavaScript and TypeScript,
# "/usr/share/nodejs /usr/lib/node_modules"; for Rust and PHP,
# "/usr/src/rustc-1.63.0 /usr/share/php/Symfony"; for Ruby, "/usr/lib/ruby";
# for Kotlin and Java, the corpus bench/kotlin_corpus.sh fetches into
# build/bench/kotlin_corpus and the unpacked sources of a JDK's src.zip).
# Log timestamps are dropped. JOBS sets the number of parallel runs
# (default: nproc).
set -uo pipefail
# Runs from the top of the checkout it is called in (also as a copy elsewhere).
cd "$(git rev-parse --show-toplevel)" || exit 2
mode=${1:-}
dir=${2:-}
zarnu=$(realpath "${3:-build/release/src/cli/zarnu}")
[[ "$mode" == record || "$mode" == compare ]] && [[ -n "$dir" ]] ||
  { echo "usage: $0 record|compare DIR [ZARNU]" >&2; exit 2; }
[[ "$mode" == record || -f "$dir/metrics.tsv" ]] || { echo "no record in $dir" >&2; exit 2; }
[ -x "$zarnu" ] || { echo "no executable at $zarnu" >&2; exit 2; }

# Paths show in the reports, so the gathered PowerShell scripts live in a
# folder of the same relative name in every checkout.
ps_dir=build/identity-powershell
rm -rf "$ps_dir"; mkdir -p "$ps_dir"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# PowerShell scripts are scattered over the machine; gather them in one folder.
while IFS= read -r -d '' f; do
  name=${f#/}
  cp "$f" "$ps_dir/${name//\//_}"
done < <(find / -xdev \( -name '*.ps1' -o -name '*.psm1' -o -name '*.psd1' \) -type f \
  -not -path '/proc/*' -not -path '/work/*' -not -path '/tmp/*' -not -path '*/identity-powershell/*' -print0 2>/dev/null | LC_ALL=C sort -z)
corpora=${CORPORA:-"/usr/include /usr/share/go-1.19/src /usr/lib/python3.11 $ps_dir tests/fixtures"}

# The file list is part of the record: a compare run measures the same files
# even after packages added more to the corpora.
list="$out/files"
if [ "$mode" = compare ]; then
  cp "$dir/files" "$list"
else
  for c in $corpora; do
    [ -d "$c" ] || { echo "skip: $c is missing" >&2; continue; }
    find "$c" -type f \( -name '*.c' -o -name '*.h' -o -name '*.go' -o -name '*.py' \
      -o -name '*.ps1' -o -name '*.psm1' -o -name '*.psd1' -o -name '*.md' -o -name '*.sql' \
      -o -name '*.js' -o -name '*.mjs' -o -name '*.cjs' -o -name '*.jsx' \
      -o -name '*.ts' -o -name '*.mts' -o -name '*.cts' -o -name '*.tsx' -o -name '*.rs' -o -name '*.php' -o -name '*.rb' \
      -o -name '*.kt' -o -name '*.kts' -o -name '*.java' \) -print
  done | LC_ALL=C sort >"$list"
fi

# One line per file and format: status, digest of stdout, digest of stderr.
# One Python process runs the measurements and takes the digests itself: a
# helper process or two per run cost more than the run on a busy machine.
python3 - "$zarnu" "${JOBS:-$(nproc)}" "$list" <<'PY' | LC_ALL=C sort -t "$(printf '\t')" -k5,5 -k1,1 >"$out/metrics.tsv"
import concurrent.futures, hashlib, re, subprocess, sys, threading
zarnu, jobs, listed = sys.argv[1], int(sys.argv[2]), sys.argv[3]
stamp = re.compile(rb"^\[[0-9TZ:-]+ ", re.M)
lock = threading.Lock()
sys.stdout.reconfigure(errors="surrogateescape")
def digest(data):
    return hashlib.sha1(data).hexdigest()[:16]
def measure(f):
    lines = []
    for fmt, args in (("json", []), ("pretty", ["--pretty"]), ("markdown", ["--format", "markdown"])):
        p = subprocess.Popen([zarnu, "metrics", *args, f], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = p.communicate(timeout=120)
            rc = p.returncode
        except subprocess.TimeoutExpired:
            p.terminate()
            out, err = p.communicate()
            rc = 124
        rc = rc if rc >= 0 else 128 - rc
        lines.append(f"{fmt}\t{rc}\t{digest(out)}\t{digest(stamp.sub(b'[', err))}\t{f}\n")
    with lock:
        sys.stdout.write("".join(lines))
with open(listed, encoding="utf-8", errors="surrogateescape") as listing:
    files = [l.rstrip("\n") for l in listing if l.strip()]
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    list(pool.map(measure, files))
PY

# top-offenders over each corpus's listed files, both output formats and two
# job counts (TOP_JOBS, default "1 8"; a shared machine may want "1 3").
: >"$out/top.tsv"
for c in $corpora; do
  mapfile -t paths < <(grep -F "$c/" "$list")
  [ ${#paths[@]} -gt 0 ] || continue
  for fmt in markdown json; do
    for j in ${TOP_JOBS:-1 8}; do
      o=$(mktemp); e=$(mktemp)
      "$zarnu" top-offenders -O "$fmt" -j "$j" -M cyclomatic -M cognitive -M mi --max-results 50 "${paths[@]}" >"$o" 2>"$e"
      rc=$?
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$fmt" "$j" "$rc" "$(sha1sum <"$o" | cut -c1-16)" \
        "$(sed -E 's/^\[[0-9TZ:-]+ /[/' "$e" | LC_ALL=C sort | sha1sum | cut -c1-16)" "$c" >>"$out/top.tsv"
      rm -f "$o" "$e"
    done
  done
done

if [ "$mode" = record ]; then
  mkdir -p "$dir"
  cp "$list" "$out/metrics.tsv" "$out/top.tsv" "$dir/"
  echo "recorded $(wc -l <"$dir/metrics.tsv") metrics runs and $(wc -l <"$dir/top.tsv") top-offenders runs in $dir"
  exit 0
fi
# Keep the compared run beside the record, so every changed file can be listed.
cp "$out/metrics.tsv" "$dir/compared-metrics.tsv"
cp "$out/top.tsv" "$dir/compared-top.tsv"
status=0
for t in metrics top; do
  if ! diff -q "$dir/$t.tsv" "$out/$t.tsv" >/dev/null; then
    echo "DIFFERENT: $t"
    diff "$dir/$t.tsv" "$out/$t.tsv" | head -n 20
    status=1
  fi
done
[ $status -eq 0 ] && echo "identical: $(wc -l <"$out/metrics.tsv") metrics runs, $(wc -l <"$out/top.tsv") top-offenders runs"
exit $status
