#!/usr/bin/env bash
# lintian, Debian's package checker, on what dpkg-buildpackage built from
# this source tree (the fixture, build_package.sh): the source package
# (.dsc), the upload (.changes, which takes in the debug symbols' package
# too) and the binary package (.deb), with every tag shown (-I --pedantic):
# none at all, and none overridden (the package has no lintian-overrides;
# should one ever be needed, it is named here with its reason).
#
# Without lintian the test is skipped, but not under CI, which must run it.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

if ! command -v lintian >/dev/null; then
  [[ -z "${CI:-}" ]] || fail "lintian is not installed (scripts/deps.sh test installs it)"
  echo "lintian is not installed: skipped (scripts/deps.sh test installs it)"
  exit 77
fi

deb=$(built_deb)
files=("$(package_file .dsc)" "$(package_file .changes)" "$deb")
overrides=$(cd "$QUOTAMAN_SOURCE_DIR/debian" && find . -name '*lintian-overrides*')
[[ -z "$overrides" ]] || fail "debian/ has lintian overrides, which this test does not name: $overrides"
# lintian says on stderr that it runs as root; its findings go to stdout.
lintian --display-info --pedantic --show-overrides --fail-on none "${files[@]}" \
  >"$PACKAGING_TMP/lintian.out" 2>"$PACKAGING_TMP/lintian.err" ||
  { cat "$PACKAGING_TMP/lintian.err" >&2; fail "lintian failed to run"; }
if grep -E '^[EWIPXON]: ' "$PACKAGING_TMP/lintian.out" >&2; then
  fail "lintian finds the above in $(for file in "${files[@]}"; do basename "$file"; done | tr '\n' ' ')"
fi
echo "lintian $(lintian --version | awk '{ print $2 }'): nothing to report on" \
  "$(for file in "${files[@]}"; do basename "$file"; done | tr '\n' ' ')"
