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
#   a crontab (the README's, the manual's and examples/bulletin.crontab):
#     each entry's command by sh in HOME with cron's own environment alone
#     (env -i PATH=/usr/bin:/bin SHELL=/bin/sh HOME LOGNAME), after the
#     crontab's variable settings, once with the package installed and
#     once more, after the loop, with the README's source install mounted
#     at /usr/local and the package's /usr/bin/quotaman hidden; each entry
#     also once with its board's directory wrong, which must fail and
#     create nothing there; /srv/bbs, the board the entries name, a copy of
#     the sample board on a tmpfs over /srv in a mount namespace of the
#     test's own, so the machine's /srv and /usr/local are never touched,
#     with the board's options file of doc/examples (quotaman.options);
#   the service and timer of examples/ after both installs:
#     systemd-analyze verify, systemd-analyze security --offline=true
#     (an exposure of 2.0 at most), and the service's command run as the
#     service runs it (in its directory, as an unprivileged user, in cron's
#     environment, the board read-only but for the folder it may write);
#   the example of a named pipe read by lp: lp is a stand-in spooler that
#     keeps its input and says it has ended, which it must within 10
#     seconds of the example's end, the run having printed nothing.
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
  ["README.md package-nocheck"]="builds the package; the packaging tests build it with this very command (tests/packaging/build_package.sh)"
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

# lp for the example of the named pipe: a spooler that keeps the job in
# HOME and then says it has ended.
cat >"$work/interactive/lp" <<'SPOOLER'
#!/bin/sh
cat >"$HOME/spooled" && touch "$HOME/lp-ended"
SPOOLER
chmod +x "$work/interactive/lp"

# run_crontab RECIPE [WRONG_DIRECTORY]: as cron runs it, each entry's
# command by sh after the crontab's variable settings, in cron's own
# environment, in $cron_home; with WRONG_DIRECTORY, each entry with its
# board's directory /srv/bbs made that one instead, which must fail and
# leave it empty. Ends at the first entry that does not end as it must.
cron_runs=0
run_crontab() {
  local recipe=$1 wrong=${2:-} line variable value command status
  local settings=()
  while IFS= read -r line; do
    [[ -n "$line" && "$line" != \#* ]] || continue
    if [[ "$line" =~ ^([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*=[[:space:]]*(.*)$ ]]; then
      variable=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
      # cron takes off a pair of quotes around the value.
      if [[ "$value" =~ ^\"(.*)\"$|^\'(.*)\'$ ]]; then
        value=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
      fi
      settings+=("$variable=$value")
      continue
    fi
    read -r _ _ _ _ _ command <<<"$line"
    [[ -z "$wrong" ]] || command=${command//\/srv\/bbs/$wrong}
    status=0
    (cd "$cron_home" && env -i HOME="$cron_home" LOGNAME=root PATH=/usr/bin:/bin SHELL=/bin/sh \
      "${settings[@]}" timeout 120 /bin/sh -c "$command" </dev/null) || status=$?
    if [[ -n "$wrong" ]]; then
      [[ $status -ne 0 ]] || { echo "a wrong directory ($wrong) ended with status 0: $command"; return 1; }
      [[ -z "$(ls -A "$wrong")" ]] || { echo "a wrong directory got files: $(ls -A "$wrong")"; return 1; }
    elif [[ $status -ne 0 ]]; then
      echo "status $status: $command"
      return "$status"
    fi
  done <"$recipe"
  [[ -n "$wrong" ]] || cron_runs=$((cron_runs + 1))
}

# crontab_made_its_files RECIPE: the bulletins its entries write, each one
# holding the report, or else the report on the board's printer.
crontab_made_its_files() {
  local bulletins bulletin options
  # The bulletins of the options files they name count too.
  bulletins=$(
    {
      grep -o -- '--bulletin [^ ]*' "$1" | cut -d' ' -f2
      for options in $(grep -o -- '--options-file [^ ]*' "$1" | cut -d' ' -f2); do
        grep -E '^bulletin [^ ]+$' "$options" | cut -d' ' -f2
      done
    } | sort -u || true
  )
  if [[ -n "$bulletins" ]]; then
    for bulletin in $bulletins; do
      grep -q "MAGDA FIZZLEWICK" "/srv/bbs/$bulletin" 2>/dev/null ||
        { echo "no report in /srv/bbs/$bulletin"; return 1; }
    done
  else
    grep -q "MAGDA FIZZLEWICK" /srv/bbs/LPT1 2>/dev/null || { echo "no report in /srv/bbs/LPT1"; return 1; }
  fi
}

# The crontab of the examples, as installed, among the recipes; the
# crontabs met, for the run after the source install.
cp "$examples/bulletin.crontab" "$work/recipes/examples.crontab"
printf 'examples.crontab\texamples/bulletin.crontab\n' >>"$work/recipes/recipes"
crontabs=()
mkdir /srv/none

passed=0 skipped_count=0 failed=()
# verdict NAME RECIPE LOG STATUS: the recipe passed, or its failure shown.
verdict() {
  if [[ $4 -eq 0 ]]; then
    echo "passed   $1"
    passed=$((passed + 1))
  else
    echo "FAILED   $1 (status $4):" >&2
    sed 's/^/    | /' "$2" >&2
    tail -20 "$3" | sed 's/^/    > /' >&2
    failed+=("$1")
  fi
}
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
    if [[ "$name" == "README.md package-nocheck" ]]; then
      [[ "$(cat "$recipe")" == "DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc" ]] ||
        fail "$name: not the command of tests/packaging/build_package.sh: $(cat "$recipe")"
      grep -q '^DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS="nocheck .*" dpkg-buildpackage -us -uc ' \
        "$source_dir/tests/packaging/build_package.sh" ||
        fail "$name: tests/packaging/build_package.sh builds otherwise"
    fi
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
          crontabs+=("$file"$'\t'"$name")
          cron_home=$scratch/home
          { run_crontab "$recipe" /srv/none && run_crontab "$recipe"; } >"$log" 2>&1 || status=$?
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
      crontab_made_its_files "$recipe" >>"$log" || status=1
    fi
  fi
  if [[ $name == *"mkfifo LPT1"* ]]; then
    # The spooler must have met the end of its input, the run having
    # printed nothing; one still waiting is let go before the test fails.
    for _ in $(seq 100); do
      [[ ! -e "$scratch/home/lp-ended" ]] || break
      sleep 0.1
    done
    if [[ ! -e "$scratch/home/lp-ended" ]]; then
      echo "lp still waits on LPT1 10 s after the example ended" >>"$log"
      status=1
      dd of="$scratch/board/LPT1" oflag=nonblock count=0 status=none 2>/dev/null || true
    fi
  fi
  rm -f /srv/bbs/LPT1 /srv/bbs/BLT*
  verdict "$name" "$recipe" "$log" "$status"
done <"$work/recipes/recipes"

# The service and timer of the examples of the install under PREFIX:
# verified and rated offline, then the service's command run as the service
# runs it.
check_units() {  # prefix
  local units=$1/share/doc/quotaman/examples unit rating exposure command writable readable written status
  unit=$units/quotaman-bulletin.service
  systemd-analyze verify "$unit" "$units/quotaman-bulletin.timer" || { echo "systemd-analyze verify failed"; return 1; }
  rating=$(systemd-analyze security --offline=true "$unit" 2>&1) || { echo "$rating"; return 1; }
  exposure=$(sed -n 's/^.*Overall exposure level for quotaman-bulletin.service: \([0-9.]*\) .*$/\1/p' <<<"$rating")
  [[ -n "$exposure" ]] || { echo "no exposure level: $rating"; return 1; }
  echo "exposure $exposure: $(tail -1 <<<"$rating")"
  awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' || { echo "the exposure $exposure is above 2.0"; return 1; }
  # As the service: its directory, an unprivileged user, the disk
  # read-only (all of /srv here) but for the paths it may write, and in
  # those the paths it may only read.
  [[ "$(sed -n 's/^WorkingDirectory=//p' "$unit")" == /srv/bbs ]] || { echo "the service runs elsewhere than /srv/bbs"; return 1; }
  command=$(sed -n 's/^ExecStart=//p' "$unit")
  writable=$(sed -n 's/^ReadWritePaths=//p' "$unit")
  readable=$(sed -n 's/^ReadOnlyPaths=//p' "$unit")
  [[ "$writable" == /srv/bbs || "$writable" == /srv/bbs/?* ]] || { echo "the service may write [$writable]"; return 1; }
  grep -qw /srv/bbs/USERS <<<"$readable" || { echo "USERS is not read-only to the service: [$readable]"; return 1; }
  chown nobody: $writable
  cp -p /srv/bbs/USERS "$work/units.USERS"
  touch "$work/units.start"
  status=0
  (unshare --mount --propagation private sh -c '
    mount --bind /srv /srv && mount -o remount,bind,ro /srv || exit 90
    for path in $1; do mount --bind "$path" "$path" && mount -o remount,bind,rw "$path" || exit 91; done
    for path in $2; do mount --bind "$path" "$path" && mount -o remount,bind,ro "$path" || exit 92; done
    cd /srv/bbs && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i HOME=/ PATH=/usr/local/bin:/usr/bin:/bin timeout 120 sh -c "exec $3" </dev/null >/dev/null' \
    sh "$writable" "$readable" "$command") || status=$?
  chown -R root: $writable
  [[ $status -eq 0 ]] || { echo "the service's command ended with status $status: $command"; return 1; }
  written=$(find /srv/bbs -newer "$work/units.start" ! -path /srv/bbs)
  [[ -n "$written" ]] || { echo "the service wrote nothing"; return 1; }
  grep -qs "MAGDA FIZZLEWICK" $written || { echo "the service wrote no report: $written"; return 1; }
  cmp -s /srv/bbs/USERS "$work/units.USERS" || { echo "USERS changed"; return 1; }
  echo "the service wrote: $written"
  rm -f $written
}

units_log=$work/log.units
status=0
check_units /usr >"$units_log" 2>&1 || status=$?
verdict "examples: the service and timer (the package)" "$examples/quotaman-bulletin.service" "$units_log" "$status"
grep '^exposure' "$units_log" | sed 's/^/         /' || true

# Once more after the README's source install: /usr/local as it made it,
# the package's quotaman hidden.
destdir_local=$work/destdir/usr/local
if [[ -x "$destdir_local/bin/quotaman" ]]; then
  mount --bind "$destdir_local" /usr/local
  mount --bind /dev/null /usr/bin/quotaman
  for crontab in "${crontabs[@]}"; do
    file=${crontab%%$'\t'*} name=${crontab#*$'\t'}
    recipe=$work/recipes/$file log=$work/log.source.$file
    [[ $file != examples.crontab ]] || recipe=/usr/local/share/doc/quotaman/examples/bulletin.crontab
    cron_home=$(mktemp -d "$work/cron.XXXXXX")
    status=0
    { run_crontab "$recipe" && crontab_made_its_files "$recipe"; } >"$log" 2>&1 || status=$?
    rm -f /srv/bbs/LPT1 /srv/bbs/BLT*
    verdict "$name (the source install)" "$recipe" "$log" "$status"
  done
  status=0
  check_units /usr/local >"$units_log" 2>&1 || status=$?
  verdict "examples: the service and timer (the source install)" \
    /usr/local/share/doc/quotaman/examples/quotaman-bulletin.service "$units_log" "$status"
  grep '^exposure' "$units_log" | sed 's/^/         /' || true
  umount /usr/bin/quotaman
  umount /usr/local
else
  failed+=("the source install (no $destdir_local/bin/quotaman)")
fi

echo "recipes: ${#crontabs[@]} crontabs run under cron's environment after both installs ($cron_runs runs)"
echo "recipes: $passed passed, ${#failed[@]} failed, $skipped_count skipped"
[[ ${#failed[@]} -eq 0 ]] || fail "${failed[*]}"
