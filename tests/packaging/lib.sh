# shellcheck shell=bash
# Helpers for the packaging tests. Each tests/packaging/test_*.sh sources
# this file. Environment (set by CTest):
#   QUOTAMAN_SOURCE_DIR  the source tree
#   QUOTAMAN_BUILD_DIR   the build directory whose install rules are tested
#   QUOTAMAN_VERSION     the project's version
#   QUOTAMAN_HARDENED    ON when the build is hardened (QuotamanHardening.cmake)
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

# The Debian packages built from this source tree by the fixture
# (build_package.sh): where they are, and the path of one of them by its
# ending (.dsc, .changes, .deb for the binary package quotaman).
package_dir() {
  echo "$QUOTAMAN_BUILD_DIR/debian-package"
}
package_file() {
  local arch
  case $1 in
    .dsc) echo "$(package_dir)/quotaman_${QUOTAMAN_VERSION}.dsc" ;;
    *)
      arch=$(dpkg --print-architecture)
      echo "$(package_dir)/quotaman_${QUOTAMAN_VERSION}_$arch$1"
      ;;
  esac
}
# The path of the binary package, which the fixture must have made.
built_deb() {
  local deb
  deb=$(package_file .deb)
  [[ -f "$deb" ]] || fail "no $deb: the fixture packaging.package did not build it"
  echo "$deb"
}

# cache_value NAME: the value of NAME in this build directory's CMake cache.
cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$QUOTAMAN_BUILD_DIR/CMakeCache.txt"
}

# True when cmake/QuotamanHardening.cmake hardened this build directory
# (an optimised build type, hardening on, no sanitizer or fuzzing), as CMake
# says in QUOTAMAN_HARDENED at every configure.
build_is_hardened() {
  [[ "${QUOTAMAN_HARDENED:-OFF}" == ON ]]
}

# The compiler of this build directory, as CMake names it (GNU, Clang).
build_compiler_id() {
  sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' \
    "$QUOTAMAN_BUILD_DIR"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -1
}

# True when glibc's checked functions can be expected in this build's
# programs. The ones they call are the printf family (the other copies are
# sized at run time), and glibc checks those in C++ only with g++: it needs
# g++'s __builtin_va_arg_pack, which clang does not have.
build_fortifies_printf() {
  [[ "$(build_compiler_id)" == GNU ]]
}

# assert_hardened_elf PROGRAM [no-fortify]: PROGRAM shows what the
# hardening flags do: a position independent executable, all symbols bound
# at start (BIND_NOW) in a read-only segment (GNU_RELRO), the stack
# protector's failure call, and (unless "no-fortify") glibc's checked
# variant of some function (__*_chk).
assert_hardened_elf() {
  local program=$1 fortify=${2:-fortify} name header dynamic segments symbols
  name=$(basename "$1")
  # Read whole, as grep -q would end a pipe early (and pipefail fail it).
  header=$(readelf -h "$program") dynamic=$(readelf -d "$program")
  segments=$(readelf -lW "$program") symbols=$(nm -D "$program")
  grep -q 'Type: *DYN' <<<"$header" || fail "$name is no position independent executable"
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$name is not marked PIE"
  grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$name is not bound at start (-z now)"
  grep -q GNU_RELRO <<<"$segments" || fail "$name has no read-only relocations (-z relro)"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  [[ "$fortify" == no-fortify ]] || grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" ||
    fail "$name calls no checked (_FORTIFY_SOURCE) function"
}

# assert_compressed GZ SOURCE WHAT: GZ holds the bytes of SOURCE, compressed
# as gzip -9n does: the best compression, and neither the file's name nor a
# time stamp in the header (so the same source always gives the same file).
assert_compressed() {
  local gz=$1 name header
  name=$(basename "$1")
  [[ -f "$gz" ]] || fail "$3: no $gz"
  gzip -dc "$gz" | cmp -s - "$2" || fail "$3: $name does not hold $2"
  # The header: ID1 ID2 CM FLG MTIME(4) XFL OS. FLG 8 means a file name
  # follows; XFL 2 is the best compression.
  read -r -a header < <(od -An -tu1 -N10 "$gz")
  (((header[3] & 8) == 0)) || fail "$3: $name keeps a file name (gzip -n)"
  ((header[4] + header[5] + header[6] + header[7] == 0)) || fail "$3: $name keeps a time stamp (gzip -n)"
  ((header[8] == 2)) || fail "$3: $name is not at the best compression (gzip -9)"
}

# assert_documents PREFIX WHAT: the manual pages and the package's
# documents as installed under PREFIX (/usr in the package).
assert_documents() {
  local prefix=$1 page doc=$1/share/doc/quotaman
  for page in quotaman quotaman-mkusers; do
    assert_compressed "$prefix/share/man/man1/$page.1.gz" "$QUOTAMAN_SOURCE_DIR/man/$page.1" "$2"
  done
  assert_compressed "$doc/changelog.gz" "$QUOTAMAN_SOURCE_DIR/debian/changelog" "$2"

  # copyright (debian/copyright), in Debian's machine-readable format: every
  # file under the licence of LICENSE, its copyright line and permission
  # notice as there.
  local copyright=$doc/copyright
  [[ -f "$copyright" ]] || fail "$2: no $copyright"
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$2: copyright is not in the machine-readable format"
  grep -qx 'Files: \*' "$copyright" || fail "$2: copyright has no paragraph for every file"
  [[ "$(sed -n 's/^Copyright: //p' "$copyright")" == "$(sed -n '3s/^Copyright //p' "$QUOTAMAN_SOURCE_DIR/LICENSE")" ]] ||
    fail "$2: copyright's holders are not LICENSE's"
  sed -n '/^License: Expat$/,/^$/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//' >"$PACKAGING_TMP/licence"
  tail -n +5 "$QUOTAMAN_SOURCE_DIR/LICENSE" >"$PACKAGING_TMP/licence.expected"
  same_text "$PACKAGING_TMP/licence" "$PACKAGING_TMP/licence.expected" "$2: the licence text in copyright"

  # The sample board, among the examples.
  cmp -s "$doc/examples/USERS" "$QUOTAMAN_SOURCE_DIR/sample/USERS" || fail "$2: no sample USERS in examples"
  cmp -s "$doc/examples/callers.txt" "$QUOTAMAN_SOURCE_DIR/sample/callers.txt" ||
    fail "$2: no sample callers.txt in examples"
  # The README, and the crontab, service, timer and options file of the
  # nightly bulletin.
  assert_compressed "$doc/README.md.gz" "$QUOTAMAN_SOURCE_DIR/README.md" "$2"
  local example
  for example in bulletin.crontab quotaman-bulletin.service quotaman-bulletin.timer quotaman.options; do
    cmp -s "$doc/examples/$example" "$QUOTAMAN_SOURCE_DIR/doc/examples/$example" ||
      fail "$2: no $example in examples as doc/examples has it"
  done
}
