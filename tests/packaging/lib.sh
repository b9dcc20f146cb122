# shellcheck shell=bash
# Helpers for the packaging tests. Each tests/packaging/test_*.sh sources
# this file. Environment (set by CTest):
#   QUOTAMAN_SOURCE_DIR  the source tree
#   QUOTAMAN_BUILD_DIR   the build directory whose install rules are tested
#   QUOTAMAN_VERSION     the project's version
set -euo pipefail
export LC_ALL=C

: "${QUOTAMAN_SOURCE_DIR:?}" "${QUOTAMAN_BUILD_DIR:?}" "${QUOTAMAN_VERSION:?}"
# shellcheck disable=SC2034  # used by the scripts that source this file
PACKAGING_DIR=$QUOTAMAN_SOURCE_DIR/tests/packaging
PACKAGING_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-packaging.XXXXXX")
trap 'rm -rf "$PACKAGING_TMP"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# same_text ACTUAL_FILE EXPECTED_FILE WHAT: the two files hold the same lines.
same_text() {
  diff -u "$2" "$1" >&2 || fail "$3: not as expected (- expected, + actual)"
}

# The expected-list files carry comments; this is the list without them.
expected_list() {
  grep -v -e '^#' -e '^$' "$1"
}
