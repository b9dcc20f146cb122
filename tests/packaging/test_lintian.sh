#!/usr/bin/env bash
# lintian, Debian's package checker, on the package built from this build
# directory, with every tag shown (-I --pedantic): none at all. The
# exceptions are a build that is not meant to be hardened (a Debug build,
# hardening off), whose programs lack the hardening flags, which lintian
# tells with its hardening-* tags; and a clang build, in which glibc checks
# none of the printf calls (hardening-no-fortify-functions). Those are let
# through there.
#
# Without lintian the test is skipped, but not under CI, which must run it.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

if ! command -v lintian >/dev/null; then
  [[ -z "${CI:-}" ]] || fail "lintian is not installed (scripts/deps.sh test installs it)"
  echo "lintian is not installed: skipped (scripts/deps.sh test installs it)"
  exit 77
fi

deb=$(build_deb)
# lintian says on stderr that it runs as root; its findings go to stdout.
lintian --display-info --pedantic --fail-on none "$deb" >"$PACKAGING_TMP/lintian.out" \
  2>"$PACKAGING_TMP/lintian.err" || { cat "$PACKAGING_TMP/lintian.err" >&2; fail "lintian failed to run"; }

hardened=true
build_is_hardened || hardened=false
fortified=true
build_fortifies_printf || fortified=false
: >"$PACKAGING_TMP/findings"
while read -r line; do
  # "E: quotaman: no-copyright-file", "I: quotaman: tag [path]"
  tag=$(awk '{ print $3 }' <<<"$line")
  if ! $hardened && [[ "$tag" == hardening-* ]]; then
    echo "let through, as this build is not hardened: $line"
    continue
  fi
  if ! $fortified && [[ "$tag" == hardening-no-fortify-functions ]]; then
    echo "let through, as $(build_compiler_id) leaves the printf calls unchecked: $line"
    continue
  fi
  echo "$line" >>"$PACKAGING_TMP/findings"
done < <(grep -E '^[EWIPX]: ' "$PACKAGING_TMP/lintian.out" || true)

if [[ -s "$PACKAGING_TMP/findings" ]]; then
  cat "$PACKAGING_TMP/findings" >&2
  fail "lintian finds $(wc -l <"$PACKAGING_TMP/findings") things in $(basename "$deb")"
fi
echo "lintian $(lintian --version | awk '{ print $2 }'): nothing to report on $(basename "$deb")"
