# shellcheck shell=bash
# The history tests' tools and their unattended run, for test_history.sh and
# test_history_faults.sh; sourced after lib.sh.
command -v sqlite3 >/dev/null || e2e_fail "sqlite3 is missing (scripts/deps.sh test installs it)"
: "${QUOTAMAN_TOOLS_DIR:?QUOTAMAN_TOOLS_DIR must name the build directory of quotaman-mkusers}"
mkusers=$QUOTAMAN_TOOLS_DIR/quotaman-mkusers
answers=(--mono --ratio 10 --low 10 --new 20 --output screen --yes --report 1)
faketime_lib=
for lib in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
  /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1; do
  [[ -f $lib ]] && faketime_lib=$lib
done
[[ -n $faketime_lib ]] || e2e_fail "libfaketime is missing (scripts/deps.sh test installs faketime)"

# night board date options...: one unattended run at that local time (UTC
# here), as cron starts it; out, err and status in $E2E_TMP/night.*
night() {
  local board=$1 when=$2 status=0 before
  shift 2
  before=$(sha256sum <"$board/USERS")
  (cd / && env -i QUOTAMAN_SOUND_DEVICE=null TZ=UTC FAKETIME="@$when" DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$faketime_lib" setsid -w timeout 60 "$QUOTAMAN_BINARY" -C "$board" "$@" \
    </dev/null >"$E2E_TMP/night.out" 2>"$E2E_TMP/night.err") || status=$?
  echo "$status" >"$E2E_TMP/night.status"
  e2e_assert_eq "$(sha256sum <"$board/USERS")" "$before" "USERS unchanged by the run of $when"
}
