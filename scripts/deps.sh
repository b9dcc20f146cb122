#!/usr/bin/env bash
# Installs the Debian packages a job needs, those of them that are missing:
#
#   scripts/deps.sh run    building and running the program
#   scripts/deps.sh test   that, and every tool the tests and checks use
#                          (the default)
#
# Runs apt-get as root (through sudo otherwise; without sudo it says so in
# one line and ends with status 1). Says in one line what it installs; apt's
# own output goes to a log that is shown only when it fails.
set -euo pipefail

run_packages=(
  build-essential # the compiler and make, and what dpkg-buildpackage checks for
  g++ cmake ninja-build pkg-config
  libasound2-dev     # the speaker's tones go out through ALSA's PCM interface
  nlohmann-json3-dev # the JSON listing of the report's callers
  libsqlite3-dev     # the history of runs (--history) in SQLite
)
test_packages=(
  "${run_packages[@]}"
  libgtest-dev libgmock-dev # the unit and in-process tests
  tmux procps               # the end-to-end tests drive the program in tmux (pgrep)
  ansilove                  # the bulletins and the ANSI-BBS screen drawn as board software shows them (e2e)
  tidy                      # the bulletin's web page checked as HTML5 (e2e)
  chromium fonts-dejavu-core # the web page drawn by a real browser, in a known monospace font (e2e)
  sox                       # the tones' sound checks
  libasound2                # ALSA itself, whose file plugin records the tones (in-process, e2e)
  python3                   # a sound server that never answers (e2e), the benchmark's own checks
  faketime                  # a frozen clock for the byte-for-byte runs (scripts/compare-runs.sh) and the history's nights
  sqlite3                   # the history's files read as a sysop reads them, the README's queries (e2e)
  unicode-data              # East Asian Width, which the narrow glyph table is checked against
  python3-pyte              # a terminal that draws ambiguous glyphs wide (e2e)
  clang libclang-rt-14-dev  # the clang build, libFuzzer and its sanitizers
  groff man-db              # the manual pages render without warnings
  less                      # the pager of the recipes (tests/packaging/test_recipes.sh)
  file dpkg-dev lintian     # the install tree and the Debian package
  debhelper                 # dpkg-buildpackage of debian/ (dh, debhelper-compat 13)
  systemd                   # systemd-analyze: the service and timer examples verified offline
)

job=${1:-test}
case $job in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

noun=packages
[ ${#missing[@]} -ne 1 ] || noun=package
echo "installing ${#missing[@]} $noun: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps: run it as root, or install sudo, to install: ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
  sudo -v # asks for the password here, before apt's output is hidden
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp "${TMPDIR:-/tmp}/quotaman-deps.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends \
  "${missing[@]}"; } >"$log" 2>&1 </dev/null; then
  cat "$log" >&2
  echo "deps: apt-get failed (its log is above)" >&2
  exit 1
fi
