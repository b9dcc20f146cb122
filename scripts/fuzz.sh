#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (the whole library under
# AddressSanitizer and UndefinedBehaviorSanitizer too) and runs every one,
# side by side, for a bounded time from the committed seed corpus. Fails when
# any target finds a crash, a broken check, a leak or a hang; the input that
# did it is kept under <build>/fuzz-artifacts/<target>/.
#
#   scripts/fuzz.sh [target ...]        all targets when none is named
#
#   QUOTAMAN_FUZZ_SECONDS    time per target (default 60)
#   QUOTAMAN_FUZZ_BUILD_DIR  build directory (default build-fuzz)
#   QUOTAMAN_FUZZ_JOBS       targets run at once (default: the number of CPUs)
#
# New inputs the fuzzers find go to a scratch corpus, never into fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUOTAMAN_FUZZ_SECONDS:-60}
build=${QUOTAMAN_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${QUOTAMAN_FUZZ_JOBS:-$(nproc)}

CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOTAMAN_FUZZ=ON -DQUOTAMAN_TESTS=OFF -DQUOTAMAN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts=$(realpath "$build")/fuzz-artifacts

# Per-target options: the scan reads files of up to 30 records.
options_for() {
  case $1 in
    users_scan_fuzzer) echo "-max_len=12100" ;;
    *) echo "" ;;
  esac
}

run_target() {
  local target=$1 name=${1%_fuzzer}
  mkdir -p "$work/$name" "$artifacts/$target"
  cp -r "fuzz/corpus/$name/." "$work/$name/" 2>/dev/null || true
  # shellcheck disable=SC2046
  "$build/fuzz/$target" $(options_for "$target") -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target/" "$work/$name" \
    >"$work/$target.log" 2>&1 && echo 0 >"$work/$target.status" || echo $? >"$work/$target.status"
}

echo "== fuzzing ${#targets[@]} targets for ${seconds}s each =="
failed=()
running=0
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done

wait
for target in "${targets[@]}"; do
  status=$(cat "$work/$target.status" 2>/dev/null || echo "?")
  log=$work/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$work/${target%_fuzzer}" -type f | wc -l)
  if [ "$status" = 0 ]; then
    printf '%-24s ok      %12s executions, corpus %s\n' "$target" "${runs:-?}" "$corpus"
  else
    printf '%-24s FAILED  (status %s)\n' "$target" "$status"
    grep -E 'check failed|runtime error|ERROR: |SUMMARY|Test unit written' "$log" | head -20 | sed 's/^/    /'
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs under $artifacts)" >&2
  exit 1
fi
