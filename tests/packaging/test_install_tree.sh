#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: exactly the two programs, their
# manual pages and the package's documents under the prefix, nothing
# anywhere else, and the installed pieces usable from there.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

root=$PACKAGING_TMP/root
prefix=/opt/quotaman
DESTDIR=$root cmake --install "$QUOTAMAN_BUILD_DIR" --prefix "$prefix" >"$PACKAGING_TMP/install.log" ||
  { cat "$PACKAGING_TMP/install.log" >&2; fail "cmake --install failed"; }

outside=$(cd "$root" && find . -mindepth 1 \( -type f -o -type l \) | { grep -v "^\.$prefix/" || true; })
[[ -z "$outside" ]] || fail "installed outside the prefix $prefix: $outside"

(cd "$root$prefix" && find . \( -type f -o -type l \) -printf '%m %P\n' | sort) >"$PACKAGING_TMP/tree"
expected_list "$PACKAGING_DIR/install_tree.txt" | sort >"$PACKAGING_TMP/expected"
same_text "$PACKAGING_TMP/tree" "$PACKAGING_TMP/expected" "the install tree"

assert_documents "$root$prefix" "the install tree"

# The programs run from there, and man finds the pages in their place.
"$root$prefix/bin/quotaman-mkusers" --help >"$PACKAGING_TMP/help" ||
  fail "the installed quotaman-mkusers --help failed"
grep -q '^usage: quotaman-mkusers' "$PACKAGING_TMP/help" || fail "no usage from quotaman-mkusers"
for page in quotaman quotaman-mkusers; do
  found=$(MANPATH=$root$prefix/share/man man -w "$page")
  [[ "$found" == "$root$prefix/share/man/man1/$page.1.gz" ]] ||
    fail "man -w $page found [$found], not the installed page"
done
echo "install tree: $(wc -l <"$PACKAGING_TMP/tree") files under $prefix"
