#!/usr/bin/env bash
# The fixture of the package tests: the Debian source and binary packages,
# built from a copy of this source tree (the files git tracks or would
# track, as they are now) by `dpkg-buildpackage -us -uc`, as a packager
# builds them. dpkg-buildpackage writes into the parent directory of the
# tree, so the copy is made in <build>/debian-package/quotaman and the
# packages land in <build>/debian-package. The build's own tests are left
# out (nocheck): this test run has them.
#
# Without dpkg-buildpackage or debhelper the package tests are skipped, but
# not under CI, which must run them.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

if ! command -v dpkg-buildpackage >/dev/null || ! command -v dh >/dev/null; then
  [[ -z "${CI:-}" ]] || fail "dpkg-buildpackage or dh is missing (scripts/deps.sh test installs them)"
  echo "dpkg-buildpackage or debhelper is not installed: skipped (scripts/deps.sh test installs them)"
  exit 77
fi

out=$(package_dir)
rm -rf "$out"
mkdir -p "$out/quotaman"
cd "$QUOTAMAN_SOURCE_DIR"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -co --exclude-standard --deduplicate |
    while IFS= read -r file; do [[ -e "$file" || -L "$file" ]] && printf '%s\n' "$file"; done |
    tar -c -T - | tar -x -C "$out/quotaman"
else
  tar -c --exclude='./build*' --exclude='./obj-*' . | tar -x -C "$out/quotaman"
fi
cd "$out/quotaman"
# The distribution's compilers, as a Debian build has them.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc >"$out/build.log" 2>&1 ||
  { tail -50 "$out/build.log" >&2; fail "dpkg-buildpackage failed (its log: $out/build.log)"; }
for file in "$(package_file .dsc)" "$(package_file .changes)" "$(package_file .deb)"; do
  [[ -f "$file" ]] || fail "dpkg-buildpackage made no $(basename "$file"): $(ls "$out")"
done
echo "built: $(cd "$out" && ls -- *.dsc *.changes *.deb | tr '\n' ' ')"
