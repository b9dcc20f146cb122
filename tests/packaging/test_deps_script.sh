#!/usr/bin/env bash
# scripts/deps.sh, the set-up's installer of Debian packages, on the paths
# a new machine takes, with dpkg-query and apt-get stand-ins that report
# every package missing and record what they are asked (nothing is
# installed):
#   - as a user who is not root, on a machine without sudo: one line that
#     says to run it as root or install sudo, status 1, apt-get not run;
#   - as root: apt-get update, then an install of every package of the job
#     that is missing, build-essential among them for either job (the build
#     dependency dpkg-buildpackage checks first);
#   - a job it does not know: its usage, status 2.
# The user who is not root is nobody (setpriv), so this test runs as root;
# otherwise it is skipped.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

if [[ "$(id -u)" -ne 0 ]] || ! command -v setpriv >/dev/null; then
  echo "not root, or no setpriv: skipped"
  exit 77
fi
deps=$QUOTAMAN_SOURCE_DIR/scripts/deps.sh
bin=$PACKAGING_TMP/bin
mkdir -p "$bin"
chmod 755 "$PACKAGING_TMP"
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$APT_LOG"
EOF
chmod 755 "$bin/dpkg-query" "$bin/apt-get"
# Only the stand-ins and the tools the script itself calls: no sudo.
for tool in bash id grep mktemp rm cat env; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
export APT_LOG=$PACKAGING_TMP/apt.log

status=0
output=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH="$bin" APT_LOG="$APT_LOG" TMPDIR="$PACKAGING_TMP" bash "$deps" run 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "without sudo, as nobody: status $status, not 1: $output"
[[ "$(wc -l <<<"$output")" -eq 2 ]] || fail "without sudo: not the installing line and one line more: $output"
grep -q 'run it as root, or install sudo' <<<"$output" || fail "without sudo: no word of root or sudo: $output"
[[ ! -e "$APT_LOG" ]] || fail "without sudo, apt-get was run: $(cat "$APT_LOG")"

for job in run test; do
  rm -f "$APT_LOG"
  output=$(env -i PATH="$bin" APT_LOG="$APT_LOG" TMPDIR="$PACKAGING_TMP" bash "$deps" "$job" 2>&1) ||
    fail "as root, deps.sh $job failed: $output"
  [[ "$(head -1 "$APT_LOG")" == "update -q" ]] || fail "deps.sh $job: no apt-get update first: $(cat "$APT_LOG")"
  install=$(sed -n 2p "$APT_LOG")
  for package in build-essential g++ cmake ninja-build pkg-config; do
    grep -qw -- "$package" <<<"$install" || fail "deps.sh $job installs no $package: $install"
  done
  if [[ $job == test ]]; then
    for package in libgtest-dev debhelper dpkg-dev lintian systemd; do
      grep -qw -- "$package" <<<"$install" || fail "deps.sh test installs no $package: $install"
    done
  fi
done

status=0
output=$(env -i PATH="$bin" bash "$deps" everything 2>&1) || status=$?
[[ $status -eq 2 && "$output" == "usage: scripts/deps.sh [run|test]" ]] ||
  fail "an unknown job: status $status, [$output]"
echo "deps.sh: without sudo one line and status 1; as root, build-essential and the rest for either job"
