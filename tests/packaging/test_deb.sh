#!/usr/bin/env bash
# The Debian binary package that dpkg-buildpackage built from this source
# tree (the fixture, build_package.sh): its name, its control fields, its
# contents, stripped and hardened programs, its manual pages, documents and
# examples, a Depends line that names exactly the packages of the shared
# libraries the programs are linked with and of SQLite, which the program
# opens at run time for a history, and ALSA, which the program opens at run
# time only when a sound device may be there and runs silently without, in
# Recommends alone (Debian Policy 7.2).
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

deb=$(built_deb)
arch=$(dpkg --print-architecture)

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == quotaman ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$QUOTAMAN_VERSION" ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" == "QUOTAMAN maintainers <maintainers@quotaman.invalid>" ]] ||
  fail "Maintainer: $(field Maintainer)"
[[ "$(field Section)" == utils ]] || fail "Section: $(field Section)"
[[ "$(field Description | head -1)" == "download ratio reports from a PcBoard 14.0 USERS file" ]] ||
  fail "Description: $(field Description | head -1)"

dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 >"$PACKAGING_TMP/contents"
expected_list "$PACKAGING_DIR/deb_contents.txt" | sort -k3 >"$PACKAGING_TMP/expected"
same_text "$PACKAGING_TMP/contents" "$PACKAGING_TMP/expected" "the package contents"

tree=$PACKAGING_TMP/tree
dpkg-deb -x "$deb" "$tree"
for program in quotaman quotaman-mkusers; do
  file -b "$tree/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped in the package"
  # Nor does it carry the compilers' version strings.
  sections=$(readelf -SW "$tree/usr/bin/$program")
  if grep -q ' \.comment ' <<<"$sections"; then
    fail "$program keeps its .comment section in the package"
  fi
done
# Hardened by dpkg-buildflags (debian/rules), as lintian's hardening tags
# check too: the ELF shows it.
for program in quotaman quotaman-mkusers; do
  assert_hardened_elf "$tree/usr/bin/$program"
done

assert_documents "$tree/usr" "the package"
# The changelog's newest entry is this version.
changelog_version=$(dpkg-parsechangelog -l "$QUOTAMAN_SOURCE_DIR/debian/changelog" -S Version)
[[ "$changelog_version" == "$(field Version)" ]] ||
  fail "the newest entry of debian/changelog is $changelog_version, the package is $(field Version)"

# The packages that must be declared: the owners of the libraries the two
# programs name as NEEDED, found through the paths the loader resolves them
# to. dpkg records a library under /lib or /usr/lib as its package ships
# it, while the loader may give the other form on a merged /usr.
owner_of() {
  local path=$1 alternative
  if [[ "$path" == /usr/* ]]; then alternative=${path#/usr}; else alternative=/usr$path; fi
  dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$alternative" 2>/dev/null ||
    fail "no package owns $path"
}
: >"$PACKAGING_TMP/needed"
for program in quotaman quotaman-mkusers; do
  binary=$tree/usr/bin/$program
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$binary" | awk -v so="$soname" '$1 == so { print $3 }')
    [[ -n "$path" && "$path" != "not" ]] || fail "$program: the loader does not find $soname"
    owner_of "$path" | awk -F: '!/^diversion/ && !found { print $1; found = 1 }' >>"$PACKAGING_TMP/needed"
  done
done
sort -u "$PACKAGING_TMP/needed" >"$PACKAGING_TMP/needed.sorted"
grep -qi asound "$PACKAGING_TMP/needed.sorted" && fail "a program is linked with ALSA, which it should open at run time"
grep -qi sqlite "$PACKAGING_TMP/needed.sorted" && fail "a program is linked with SQLite, which it should open for a history only"
# SQLite: the package of libsqlite3.so.0, which the program opens with
# dlopen for --history, depended on as a linked library would be.
# Read whole: an awk that ended the pipe early would fail it (pipefail).
sqlite=$(ldconfig -p | awk '$1 == "libsqlite3.so.0" && !found { print $NF; found = 1 }')
[[ -n "$sqlite" ]] || fail "libsqlite3.so.0 is not installed"
owner_of "$sqlite" | awk -F: '!/^diversion/ && !found { print $1; found = 1 }' >>"$PACKAGING_TMP/needed"
sort -u "$PACKAGING_TMP/needed" >"$PACKAGING_TMP/needed.sorted"

depends=$(field Depends)
# "libc6 (>= 2.34), libstdc++6 (>= 11)" -> one package name a line.
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort -u >"$PACKAGING_TMP/declared"
same_text "$PACKAGING_TMP/declared" "$PACKAGING_TMP/needed.sorted" "the packages in Depends"

# The sound library: the package of libasound.so.2, which the program
# opens with dlopen, recommended and no more. Read whole, as above.
alsa=$(ldconfig -p | awk '$1 == "libasound.so.2" && !found { print $NF; found = 1 }')
[[ -n "$alsa" ]] || fail "libasound.so.2 is not installed"
alsa_package=$(owner_of "$alsa" | awk -F: '!/^diversion/ && !found { print $1; found = 1 }')
[[ "$(field Recommends)" == "$alsa_package" ]] ||
  fail "Recommends: [$(field Recommends)], not the package of libasound.so.2, $alsa_package"
for other in Pre-Depends Suggests Enhances Conflicts Breaks; do
  [[ -z "$(field "$other")" ]] || fail "$other: $(field "$other")"
done

# Packed relative relocations need glibc 2.36 to load, which no symbol
# says: Depends must.
for program in quotaman quotaman-mkusers; do
  if readelf -V "$tree/usr/bin/$program" | grep -q GLIBC_ABI_DT_RELR; then
    libc=$(tr ',' '\n' <<<"$depends" | sed -n 's/^ *libc6 (>= \(.*\))$/\1/p')
    dpkg --compare-versions "${libc:-0}" ge 2.36 ||
      fail "$program has packed relocations, which need libc6 2.36, and Depends says: $depends"
  fi
done

echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
