#!/usr/bin/env bash
# The USERS maker's file, written as the report's files are: whole, beside
# the target and renamed into place, nothing left beside it; with --force
# the old file's permissions kept and a link followed to the file it leads
# to; a target that is no regular file never replaced.
source "$(dirname "$0")/lib.sh"

mkusers=${QUOTAMAN_TOOLS_DIR:?}/quotaman-mkusers
list=$QUOTAMAN_SOURCE_DIR/sample/callers.txt
dir=$E2E_TMP/maker
mkdir "$dir"
"$mkusers" -o - "$list" >"$E2E_TMP/expected" || e2e_fail "the records to standard output"

mode_of() { stat -c %a "$1"; }
names_in() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }

# ---- A new file: every byte, 0666 less the umask.
(umask 027 && "$mkusers" -o "$dir/USERS" "$list") || e2e_fail "a new USERS"
cmp -s "$dir/USERS" "$E2E_TMP/expected" || e2e_fail "the new USERS holds the records"
e2e_assert_eq "$(mode_of "$dir/USERS")" 640 "a new file gets 0666 less the umask"
e2e_assert_eq "$(names_in "$dir")" "USERS " "nothing beside the new file"

# ---- --force over an old file: its rights kept.
printf 'old' >"$dir/OLD"
chmod 0604 "$dir/OLD"
(umask 077 && "$mkusers" --force -o "$dir/OLD" "$list") || e2e_fail "--force over a file"
cmp -s "$dir/OLD" "$E2E_TMP/expected" || e2e_fail "the replaced file holds the records"
e2e_assert_eq "$(mode_of "$dir/OLD")" 604 "the old file's rights are kept"

# ---- --force over a link: the file it leads to is replaced, the link stays.
mkdir "$dir/real"
printf 'old' >"$dir/real/USERS"
ln -s real/USERS "$dir/LINKED"
"$mkusers" --force -o "$dir/LINKED" "$list" || e2e_fail "--force over a link"
[[ -L "$dir/LINKED" ]] || e2e_fail "the link was replaced by a file"
cmp -s "$dir/real/USERS" "$E2E_TMP/expected" || e2e_fail "the linked file holds the records"
e2e_assert_eq "$(names_in "$dir/real")" "USERS " "nothing beside the linked file"

# ---- --force over what is no regular file: refused, left as it was.
mkfifo "$dir/PIPE"
mkdir "$dir/DIR"
for target in PIPE DIR; do
  status=0
  err=$("$mkusers" --force -o "$dir/$target" "$list" 2>&1 >/dev/null) || status=$?
  e2e_assert_eq "$status" 1 "the status for $target"
  case $target in
    PIPE) why="is not a regular file" ;;
    DIR) why="is a directory" ;;
  esac
  e2e_assert_eq "$err" "quotaman-mkusers: cannot write '$dir/$target': $why" "the line for $target"
done
[[ -p "$dir/PIPE" ]] || e2e_fail "the pipe was replaced"
e2e_assert_eq "$(names_in "$dir/DIR")" "" "nothing written into the directory"
e2e_assert_eq "$(names_in "$dir")" "DIR LINKED OLD PIPE USERS real " "nothing left beside the targets"

echo "PASS: test_mkusers_output"
