#!/usr/bin/env bash
# Every recipe pastes and passes: each shell block of README.md marked as a
# recipe (<!-- recipe: NAME -->; a shell block without the mark fails the
# test) and each example of the manual pages' EXAMPLES is run as written,
# by bash (or, for a crontab, as cron runs its entries), and must end with
# status 0. Only the recipes in the list `skipped` below are left out, each
# with its reason: they install system packages, or need what does; none
# needs a terminal, since every run has standard input at its end
# (/dev/null, as cron gives) and standard output in a file. An example that
# a sysop would answer at the terminal meets that end at its first
# question, which ends the run unfinished (status 1, the wait named on
# standard error); in the recipes that end alone counts as a good one (see
# the quotaman of $work/interactive below).
#
# The examples are those of the installed package: quotaman must be
# /usr/bin/quotaman from the package (scripts/check-package.sh runs this
# test between installing and removing it). Each recipe runs in a scratch
# directory of its own, TMPDIR and HOME in the scratch too:
#
#   a README recipe of the source tree (build, install): in one copy of the
#     source tree, in README order; the build as on a machine where only
#     `scripts/deps.sh run` ran (cmake given -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON),
#     the install with DESTDIR in the scratch;
#   any other: in a board's directory, a copy of the sample board, as the
#     manual pages' EXAMPLES say;
#   a crontab: each entry's command by sh in HOME with cron's PATH, after
#     the crontab's variable settings; /srv/bbs, the board the entries name,
#     a copy of the sample board on a tmpfs over /srv in a mount namespace
#     of the test's own, so the machine's /srv is never touched, with the
#     board's options file of doc/examples (quotaman.options).
#
# Runs as root (the mount namespace), through sudo otherwise.
#
#   tests/packaging/test_recipes.sh [SOURCE_DIR]   (default: this tree)
set -euo pipefail
export LC_ALL=C

source_dir=$(realpath "${1:-$(dirname "$0")/../..}")

fail() {
  echo "recipes: FAIL: $*" >&2
  exit 1
}

if [[ -z "${QUOTAMAN_RECIPES_UNSHARED:-}" ]]; then
  sudo=()
  [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
  exec "${sudo[@]}" env QUOTAMAN_RECIPES_UNSHARED=1 unshare --mount --propagation private \
    bash "$0" "$source_dir"
fi

# The recipes left out, by name, and why.
declare -A skipped=(
  ["README.md set-up"]="installs system packages (scripts/deps.sh); CI runs scripts/test.sh itself"
  ["README.md developer-loop"]="needs build/ as scripts/test.sh makes it, which installs system packages; CI runs scripts/test.sh"
  ["README.md more-checks"]="installs system packages (scripts/check-package.sh, which runs this test); CI runs each line, as checked here"
  ["README.md package"]="installs system packages (apt-get build-dep, apt-get install); scripts/check-package.sh builds, installs and removes the package with the same commands"
  ["quotaman.1: rm -f LPT1 && mkfifo LPT1"]="needs a print spooler: lp(1) from the system package cups-client, and a printer named laser"
)

[[ "$(command -v quotaman)" == /usr/bin/quotaman ]] ||
  fail "quotaman is not /usr/bin/quotaman: install the package first (scripts/check-package.sh does)"
examples=/usr/share/doc/quotaman/examples
[[ -f $examples/USERS ]] || fail "no $examples/USERS: the package is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$source_dir/tests/packaging/extract_recipes.py" "$source_dir" "$work/recipes"

# The board of the crontabs, in this mount namespace only.
mount -t tmpfs -o mode=755 quotaman-recipes /srv
mkdir /srv/bbs
cp "$examples/USERS" /srv/bbs/USERS
cp "$source_dir/doc/examples/quotaman.options" /srv/bbs/quotaman.options

# The source tree's copy; its cmake sees no GoogleTest.
source_copy=$work/source/quotaman
mkdir -p "$source_copy" "$work/bin"
(cd "$source_dir" && tar -c --exclude='./build*' --exclude='./obj-*' --exclude=./.git .) |
  tar -x -C "$source_copy"
real_cmake=$(command -v cmake)
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
# A configure (-S) as on a machine without GoogleTest.
for argument in "\$@"; do
  if [ "\$argument" = -S ]; then
    exec $real_cmake -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "\$@"
  fi
done
exec $real_cmake "\$@"
EOF
chmod +x "$work/bin/cmake"

# quotaman for the recipes that are not builds: the installed one, whose
# status 1 after the one line of keys that ran out (standard input is at its
# end here, where a sysop would have typed) is an example that ran as far as
# it could without a terminal, so it ends with 0; every other status and
# line stays as it was.
mkdir -p "$work/interactive"
cat >"$work/interactive/quotaman" <<EOF
#!/bin/sh
errors=\$(mktemp) || exit 1
$(command -v quotaman) "\$@" 2>"\$errors"
status=\$?
cat "\$errors" >&2
if [ "\$status" -eq 1 ] && [ "\$(wc -l <"\$errors")" -eq 1 ] &&
  grep -q '^quotaman: the input ended at ".*"; the report is not complete\$' "\$errors"; then
  status=0
fi
rm -f "\$errors"
exit "\$status"
EOF
chmod +x "$work/interactive/quotaman"

passed=0 skipped_count=0 failed=()
number=0
while IFS=$'\t' read -r file name; do
  number=$((number + 1))
  recipe=$work/recipes/$file
  log=$work/log.$number
  scratch=$work/run.$number
  mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/board"
  if [[ -n "${skipped[$name]:-}" ]]; then
    echo "skipped  $name: ${skipped[$name]}"
    skipped_count=$((skipped_count + 1))
    if [[ "$name" == "README.md more-checks" ]]; then
      # CI runs every line of it.
      while read -r command _; do
        [[ -n "$command" ]] || continue
        grep -qx "bash $command" "$source_dir/.ci/run" || fail "$name: .ci/run does not run $command"
      done <"$recipe"
    fi
    continue
  fi
  cp "$examples/USERS" "$scratch/board/USERS"
  environment=(HOME="$scratch/home" TMPDIR="$scratch/tmp" PATH="/usr/local/bin:/usr/bin:/bin"
    LC_ALL=C.UTF-8 TERM=dumb QUOTAMAN_SOUND_DEVICE=null)
  status=0
  case $name in
    "README.md build" | "README.md install")
      (cd "$source_copy" && env -i "${environment[@]}" PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" \
        DESTDIR="$work/destdir" timeout 600 bash -e -o pipefail "$recipe" </dev/null >"$log" 2>&1) ||
        status=$?
      ;;
    *)
      case $file in
        *.crontab)
          # As cron: variable settings, then each entry's command by sh.
          (cd "$scratch/home" && {
            settings=()
            while IFS= read -r line; do
              if [[ "$line" =~ ^([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*=[[:space:]]*(.*)$ ]]; then
                variable=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
                # cron takes off a pair of quotes around the value.
                if [[ "$value" =~ ^\"(.*)\"$|^\'(.*)\'$ ]]; then
                  value=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
                fi
                settings+=("$variable=$value")
              elif [[ -n "$line" ]]; then
                read -r _ _ _ _ _ command <<<"$line"
                env -i "${environment[@]}" PATH=/usr/bin:/bin SHELL=/bin/sh "${settings[@]}" \
                  timeout 120 /bin/sh -c "$command" </dev/null || exit
              fi
            done <"$recipe"
          } >"$log" 2>&1) || status=$?
          ;;
        *)
          (cd "$scratch/board" && env -i "${environment[@]}" \
            PATH="$work/interactive:/usr/local/bin:/usr/bin:/bin" timeout 120 \
            bash -e -o pipefail "$recipe" </dev/null >"$log" 2>&1) || status=$?
          ;;
      esac
      ;;
  esac
  # What a recipe must have done besides ending well.
  if [[ $status -eq 0 ]]; then
    case $name in
      "README.md build")
        grep -q -- '-- Tests: off' "$log" || { echo "no 'Tests: off' line" >>"$log"; status=1; }
        [[ -x "$source_copy/build-release/quotaman" && -x "$source_copy/build-release/tools/quotaman-mkusers" ]] ||
          { echo "no programs in build-release/" >>"$log"; status=1; }
        [[ ! -e "$source_copy/build-release/tests/quotaman_tests" ]] ||
          { echo "the tests were built" >>"$log"; status=1; }
        ;;
      "README.md install")
        [[ -x "$work/destdir/usr/local/bin/quotaman" ]] ||
          { echo "nothing installed in /usr/local/bin (DESTDIR)" >>"$log"; status=1; }
        ;;
      "README.md scripted-run" | "quotaman.1: printf"*)
        grep -q "MAGDA FIZZLEWICK" "$scratch/board/LPT1" 2>/dev/null ||
          { echo "no report in LPT1" >>"$log"; status=1; }
        ;;
    esac
    if [[ $file == *.crontab ]]; then
      # Entries that write bulletins must have written each one; the others
      # print the report.
      # The bulletins of the options files they name count too.
      bulletins=$(
        {
          grep -o -- '--bulletin [^ ]*' "$recipe" | cut -d' ' -f2
          for options in $(grep -o -- '--options-file [^ ]*' "$recipe" | cut -d' ' -f2); do
            grep -E '^bulletin [^ ]+$' "$options" | cut -d' ' -f2
          done
        } | sort -u || true
      )
      if [[ -n "$bulletins" ]]; then
        for bulletin in $bulletins; do
          grep -q "MAGDA FIZZLEWICK" "/srv/bbs/$bulletin" 2>/dev/null ||
            { echo "no report in /srv/bbs/$bulletin" >>"$log"; status=1; }
        done
      else
        grep -q "MAGDA FIZZLEWICK" /srv/bbs/LPT1 2>/dev/null ||
          { echo "no report in /srv/bbs/LPT1" >>"$log"; status=1; }
      fi
    fi
  fi
  rm -f /srv/bbs/LPT1 /srv/bbs/BLT*
  if [[ $status -eq 0 ]]; then
    echo "passed   $name"
    passed=$((passed + 1))
  else
    echo "FAILED   $name (status $status):" >&2
    sed 's/^/    | /' "$recipe" >&2
    tail -20 "$log" | sed 's/^/    > /' >&2
    failed+=("$name")
  fi
done <"$work/recipes/recipes"

echo "recipes: $passed passed, ${#failed[@]} failed, $skipped_count skipped"
[[ ${#failed[@]} -eq 0 ]] || fail "${failed[*]}"
