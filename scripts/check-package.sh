#!/usr/bin/env bash
# Proves the Debian package the way a packager and a sysop would use it:
# builds the source and binary packages with `dpkg-buildpackage -us -uc`
# from a clean export of the committed tree (git archive), twice, in two
# directories (dpkg-buildpackage writes into the directory above the tree),
# with the unit and in-process tests run by dh_auto_test; has lintian check
# the .dsc, the .changes and the .deb (-I --pedantic: no tag at all, and no
# override); compares the two builds' .deb files byte for byte, with nothing
# set by hand (SOURCE_DATE_EPOCH comes from debian/changelog); installs the
# package with `apt-get install --no-install-recommends ./...deb`; runs the
# installed quotaman from a board directory elsewhere on the disk with keys
# from a pipe, then again with ALSA made unloadable (silent, the tones'
# timing kept); runs every recipe of the README and the manual pages
# (tests/packaging/test_recipes.sh); and removes the package again.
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
arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -S Version)
# The tones' time: (2 x 144 + 80 x 16) x 2048 / 1193182 s.
tones_ms=2691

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

# build NAME: the committed tree exported to $work/NAME/quotaman, built
# there by dpkg-buildpackage; the packages land in $work/NAME.
build() {
  local dir=$work/$1
  mkdir -p "$dir/quotaman"
  chmod 755 "$dir"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git archive --format=tar HEAD | tar -x -C "$dir/quotaman"
  else
    tar -c --exclude='./build*' --exclude='./obj-*' . | tar -x -C "$dir/quotaman"
  fi
  (cd "$dir/quotaman" && env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
    -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc \
    >"$dir/build.log" 2>&1) || { tail -60 "$dir/build.log" >&2; fail "dpkg-buildpackage failed in $dir"; }
  grep -E '^[0-9]+% tests passed' "$dir/build.log" | sed "s|^|$1: dh_auto_test: |"
}

step "building the packages from a clean tree: dpkg-buildpackage -us -uc, twice"
build one
build two
src=$work/one/quotaman
dsc=$work/one/quotaman_$version.dsc
changes=$work/one/quotaman_${version}_$arch.changes
deb=$work/one/quotaman_${version}_$arch.deb
for file in "$dsc" "$changes" "$deb"; do
  [ -f "$file" ] || fail "dpkg-buildpackage made no $(basename "$file"): $(ls "$work/one")"
done
(cd "$work/one" && ls -- *.dsc *.tar.* *.changes *.buildinfo *.deb)
dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends Recommends
dpkg-deb -c "$deb" | awk '{ print "  " $1, $6 }'

step "lintian on the .dsc, the .changes and the .deb: no tag at all, however small (-I --pedantic)"
overrides=$(cd "$src/debian" && find . -name '*lintian-overrides*')
[ -z "$overrides" ] || fail "debian/ has lintian overrides this check does not name: $overrides"
lintian --display-info --pedantic --show-overrides --fail-on none "$dsc" "$changes" "$deb" \
  >"$work/lintian.out" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err" >&2; fail "lintian failed to run"; }
if grep -E '^[EWIPXON]: ' "$work/lintian.out" >&2; then
  fail "lintian finds the above"
fi
echo "lintian $(lintian --version | awk '{ print $2 }'): nothing to report, nothing overridden"

step "the two builds: the same .deb files, byte for byte"
for one in "$work"/one/*.deb; do
  two=$work/two/$(basename "$one")
  [ -f "$two" ] || fail "the second build made no $(basename "$one")"
  cmp "$one" "$two" || fail "$(basename "$one") differs between two builds of the same tree"
  echo "$(basename "$one"): the same ($(sha256sum <"$one" | cut -c1-16))"
done

step "installing it with apt-get, without the recommended packages"
# Sound is recommended, not required.
dpkg-deb -f "$deb" Depends | grep -qi asound && fail "Depends names ALSA: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Recommends)" = libasound2 ] ||
  fail "Recommends: [$(dpkg-deb -f "$deb" Recommends)], not libasound2"
(cd "$work/one" && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "./$(basename "$deb")") \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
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
grep -qx /usr/share/doc/quotaman/examples/USERS <<<"$listed" || fail "the package lists no examples/USERS"
cmp -s /usr/share/doc/quotaman/examples/USERS "$src/sample/USERS" || fail "examples/USERS is not the sample board"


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
(cd "$spooled" && printf '%b' "$keys" | QUOTAMAN_SOUND_DEVICE=null timeout 120 quotaman >/dev/null 2>&1) ||
  status=$?
wait "$spooler" || fail "the spooler failed"
[ "$status" -eq 0 ] || fail "quotaman ended with status $status with a spooled LPT1"
check_report "$work/spooled.txt"
echo "status 0, the spooler got report 1"

step "a run with ALSA not there, as on a host that took no recommended package: silent, the tones' timing kept"
# In a mount namespace of its own, the ALSA library is made unloadable
# (/dev/null bound over it), and QUOTAMAN_SOUND_DEVICE set, so that the
# program looks for a sound device and tries to load ALSA.
# Read whole: an awk that ended the pipe early would fail it (pipefail).
alsa=$(ldconfig -p | awk '$1 == "libasound.so.2" && !found { print $NF; found = 1 }')
[ -n "$alsa" ] || fail "libasound.so.2 is not installed (a test dependency)"
noalsa=$work/board3
mkdir "$noalsa"
cp "$src/sample/USERS" "$noalsa/USERS"
# shellcheck disable=SC2016  # the inner shell expands them
"${sudo[@]}" unshare --mount --propagation private sh -c '
  mount --bind /dev/null "$(realpath "$1")" || exit 90
  if python3 -c "import ctypes; ctypes.CDLL(\"libasound.so.2\")" 2>/dev/null; then exit 91; fi
  cd "$2" || exit 92
  start=$(date +%s%N)
  status=0
  printf "%b" "$3" | QUOTAMAN_SOUND_DEVICE=default timeout 120 quotaman >"$4/noalsa.out" 2>"$4/noalsa.err" ||
    status=$?
  echo $(( ($(date +%s%N) - start) / 1000000 )) >"$4/noalsa.ms"
  exit $status' sh "$alsa" "$noalsa" "$keys" "$work" || {
  status=$?
  case $status in
    90) fail "could not bind /dev/null over $alsa in a mount namespace" ;;
    91) fail "ALSA still loads with /dev/null bound over $alsa" ;;
    *) fail "quotaman without ALSA ended with status $status; stderr: $(cat "$work/noalsa.err" 2>/dev/null)" ;;
  esac
}
[ ! -s "$work/noalsa.err" ] || fail "quotaman without ALSA wrote to stderr: $(cat "$work/noalsa.err")"
check_report "$noalsa/LPT1"
ms=$(cat "$work/noalsa.ms")
[ "$ms" -ge "$tones_ms" ] || fail "the run without ALSA took $ms ms, less than the tones' $tones_ms ms"
echo "status 0, LPT1 holds report 1, nothing on stderr, $ms ms (the tones take $tones_ms ms)"

step "every recipe of the README and the manual pages, with the installed package"
bash "$src/tests/packaging/test_recipes.sh" "$src"

step "removing the package"
"${sudo[@]}" apt-get purge -y -qq quotaman >/dev/null
installed=false
[ ! -e /usr/bin/quotaman ] || fail "/usr/bin/quotaman is still there"
dpkg-query -W -f='${Status}\n' quotaman 2>/dev/null | grep -q 'install ok installed' &&
  fail "quotaman is still installed"
echo "package check passed"
