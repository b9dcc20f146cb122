#!/usr/bin/env bash
# Proves the Debian package the way a sysop would use it: builds it from a
# clean export of the committed tree, has lintian check it, installs it with
# apt-get, runs the installed quotaman from a board directory elsewhere on
# the disk with keys from a pipe, and removes the package again.
#
# It installs a package on this machine (as root, through sudo otherwise),
# so it is meant for CI and for machines that may be changed that way.
#
# The runs use the sample board with the answers: no colour, ENTER at the
# title screen, ratio limit 10, LOW level 10, NEW level 20, output to the
# printer, confirmed, report 1. The printer file LPT1 must then hold exactly
# tests/packaging/sample_report_1.txt (line ends CR LF, the date and time of
# the header masked). That file is the program's own printer report of the
# sample board, checked by hand against sample/callers.txt: the 22 callers
# whose whole ratio is above 10, in record order, ratio 99 in its field and
# ratio 150 in the overflow form, then the count of 60 records and the feed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

export LC_ALL=C DEBIAN_FRONTEND=noninteractive
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
keys='N\n\n10\n10\n20\nP\nY\n1\n'

fail() {
  echo "check-package: FAIL: $*" >&2
  exit 1
}
step() {
  echo "== $* =="
}

if dpkg-query -W -f='${Status}' quotaman 2>/dev/null | grep -q 'install ok installed'; then
  fail "quotaman is installed already; remove it first (apt-get remove quotaman)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-package.XXXXXX")
# apt reads the .deb as its own unprivileged user.
chmod 755 "$work"
installed=false
cleanup() {
  if $installed; then
    "${sudo[@]}" apt-get purge -y -qq quotaman >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "building the package from a clean tree"
mkdir "$work/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git archive --format=tar HEAD | tar -x -C "$work/src"
else
  cp -a . "$work/src"
  rm -rf "$work"/src/build*
fi
src=$work/src
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOTAMAN_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
cpack --config "$work/build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null
chmod 755 "$work/deb"
debs=("$work"/deb/quotaman_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "expected one quotaman_*.deb, found: ${debs[*]}"
fi
deb=${debs[0]}
basename "$deb"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends
dpkg-deb -c "$deb" | awk '{ print "  " $1, $6 }'

step "lintian on the package: no tag at all, however small (-I --pedantic)"
lintian --display-info --pedantic --fail-on none "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err" >&2; fail "lintian failed to run"; }
# A build without the hardening module (QUOTAMAN_HARDENING) cannot be held
# to lintian's hardening tags.
ignore='^$'
grep -q '^QUOTAMAN_HARDENING:BOOL=ON$' "$work/build/CMakeCache.txt" ||
  ignore='^[IP]: quotaman: hardening-'
grep -E '^[EWIPX]: ' "$work/lintian.out" | grep -E "$ignore" | sed 's/^/let through, as this tree does not harden its builds: /' || true
if grep -E '^[EWIPX]: ' "$work/lintian.out" | grep -vE "$ignore" >&2; then
  fail "lintian finds the above in $(basename "$deb")"
fi
echo "lintian $(lintian --version | awk '{ print $2 }'): nothing to report"

step "installing it with apt-get"
"${sudo[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
installed=true
dpkg-query -W -f='${Status}\n' quotaman | grep -q 'install ok installed' || fail "not installed"
[ "$(command -v quotaman)" = /usr/bin/quotaman ] || fail "quotaman is not /usr/bin/quotaman"
[ "$(command -v quotaman-mkusers)" = /usr/bin/quotaman-mkusers ] || fail "no quotaman-mkusers"
listed=$(dpkg -L quotaman)
for page in quotaman quotaman-mkusers; do
  grep -qx "/usr/share/man/man1/$page.1.gz" <<<"$listed" || fail "the package lists no $page.1.gz"
  # A system may leave manual pages out on purpose (dpkg path-exclude).
  if [ -e "/usr/share/man/man1/$page.1.gz" ]; then
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man does not find $page"
  fi
done
for doc in copyright changelog.gz; do
  grep -qx "/usr/share/doc/quotaman/$doc" <<<"$listed" || fail "the package lists no $doc"
done

# The report in LPT1, CR LF line ends, header date and time masked.
check_report() {  # file
  local lines ends
  lines=$(wc -l <"$1")
  ends=$(grep -c $'\r$' "$1" || true)
  [ "$lines" -eq "$ends" ] || fail "$1: $((lines - ends)) of $lines lines do not end in CR LF"
  tr -d '\r' <"$1" |
    sed -E 's/AS OF [0-9]{2}-[0-9]{2}-[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}$/AS OF MM-DD-YYYY, HH:MM:SS/' \
      >"$work/report.txt"
  diff -u "$src/tests/packaging/sample_report_1.txt" "$work/report.txt" >&2 ||
    fail "$1 is not the sample board's report 1 (- expected, + printed)"
}

step "a scripted run of the installed quotaman, printer file LPT1"
board=$work/board
mkdir "$board"
cp "$src/sample/USERS" "$board/USERS"
status=0
(cd "$board" && printf '%b' "$keys" | timeout 120 quotaman >"$work/screen.out" 2>"$work/stderr.out") ||
  status=$?
[ "$status" -eq 0 ] || fail "quotaman ended with status $status; stderr: $(cat "$work/stderr.out")"
[ ! -s "$work/stderr.out" ] || fail "quotaman wrote to stderr: $(cat "$work/stderr.out")"
[ -f "$board/LPT1" ] || fail "no LPT1 in the board directory"
check_report "$board/LPT1"
cmp -s "$board/USERS" "$src/sample/USERS" || fail "USERS changed"
echo "status 0, LPT1 holds report 1 of the sample board ($(wc -l <"$board/LPT1") lines)"

step "the same run with LPT1 a named pipe read by a spooler, sound off"
spooled=$work/board2
mkdir "$spooled"
cp "$src/sample/USERS" "$spooled/USERS"
mkfifo "$spooled/LPT1"
# The spooler waits on the pipe before the program starts, as lp would;
# the time limit covers a program that never opens the pipe.
# shellcheck disable=SC2016  # the inner shell expands them
timeout 150 sh -c 'cat <"$0" >"$1"' "$spooled/LPT1" "$work/spooled.txt" &
spooler=$!
status=0
(cd "$spooled" && printf '%b' "$keys" | SDL_AUDIODRIVER=dummy timeout 120 quotaman >/dev/null 2>&1) ||
  status=$?
wait "$spooler" || fail "the spooler failed"
[ "$status" -eq 0 ] || fail "quotaman ended with status $status with a spooled LPT1"
check_report "$work/spooled.txt"
echo "status 0, the spooler got report 1"

step "removing the package"
"${sudo[@]}" apt-get purge -y -qq quotaman >/dev/null
installed=false
[ ! -e /usr/bin/quotaman ] || fail "/usr/bin/quotaman is still there"
dpkg-query -W -f='${Status}\n' quotaman 2>/dev/null | grep -q 'install ok installed' &&
  fail "quotaman is still installed"
echo "package check passed"
