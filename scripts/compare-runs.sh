#!/usr/bin/env bash
# Puts two quotaman binaries through the same whole runs on the sample board
# (bench/sample_runs.py: dialogs on a pseudo-terminal that answers the
# cursor question and one that does not, the same keys piped, unattended
# runs with report files) and says whether every byte, file and exit status
# is the same:
#
#   scripts/compare-runs.sh OLD_BINARY NEW_BINARY [OUTDIR]
#
# Prints one line per run with its files' sizes and its exit status, and
# which files differ where two runs differ; exits 1 when any does. The runs are kept in OUTDIR (by
# default a new folder under $TMPDIR).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || {
  echo "usage: scripts/compare-runs.sh OLD_BINARY NEW_BINARY [OUTDIR]" >&2
  exit 2
}
old=$1 new=$2
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/quotaman-compare.XXXXXX")}
python3 bench/sample_runs.py "$old" "$out/old"
python3 bench/sample_runs.py "$new" "$out/new"
differ=0
for run in "$out"/old/*/; do
  name=$(basename "$run")
  sizes=$(cd "$run" && for f in $(ls | grep -v -e '^USERS$' -e '^status$'); do
    printf ' %s %s' "$f" "$(wc -c <"$f")"
  done)
  sizes="$sizes, status $(cat "$run/status")"
  if diff -r -q "$run" "$out/new/$name" >/dev/null; then
    echo "same      $name:$sizes"
  else
    echo "DIFFERENT $name:$sizes"
    diff -r -q "$run" "$out/new/$name" || true
    differ=1
  fi
done
echo "runs kept in $out"
exit "$differ"
