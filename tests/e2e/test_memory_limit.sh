#!/usr/bin/env bash
# A run on a terminal under an address-space limit (prlimit --as) raised
# step by step from where the program cannot even be loaded: at each limit
# it is not loaded at all (the loader's own line, status 127), or it cannot
# start (one line, status 1, not a byte sent to the terminal), or it runs
# to its end (status 0). Never an abort (134) nor any other ending.
source "$(dirname "$0")/lib.sh"
command -v prlimit >/dev/null || e2e_fail "prlimit is missing (util-linux)"
command -v script >/dev/null || e2e_fail "script is missing (bsdutils)"

board=$(e2e_sample_board)
program=$(printf '%q' "$QUOTAMAN_BINARY")
run="$program --mono --ratio 10 --low 10 --new 20 --output both --yes --report 1 --pages"
step=8192
limit=$((5800 * 1024))
last=$((16 * 1024 * 1024))
seen_start_failure=no
while ((limit <= last)); do
  status=0
  (cd "$board" && SDL_AUDIODRIVER=dummy timeout 60 script -qec "prlimit --as=$limit $run" \
    /dev/null >"$E2E_TMP/out" 2>&1 </dev/null) || status=$?
  out=$(tr -d '\r' <"$E2E_TMP/out")
  case $status in
    127)
      # The loader's own lines: a library it cannot map, or no room for
      # the first thread's data.
      [[ $out == *"error while loading shared libraries"* ||
        $out == *"cannot allocate TLS data structures"* ]] ||
        e2e_fail "limit $limit: status 127 that is not the loader's: $out"
      ;;
    1)
      e2e_assert_eq "$out" "quotaman: cannot start: Cannot allocate memory" \
        "limit $limit: the one line of a start without memory"
      seen_start_failure=yes
      ;;
    0)
      e2e_assert_contains "$out" "Brought to you by:" "limit $limit: the run went to its end"
      break
      ;;
    *)
      e2e_fail "limit $limit: status $status: $(tail -c 300 <<<"$out")"
      ;;
  esac
  limit=$((limit + step))
done
((limit <= last)) || e2e_fail "no run completed under a limit of $last bytes"
[[ $seen_start_failure == yes ]] || echo "note: no limit between the loader's and a whole run"
e2e_assert_users_unchanged
echo "memory limit: every limit from the loader's to a whole run ends cleanly (whole at $limit)"
