#!/usr/bin/env bash
# The hardening flags of cmake/QuotamanHardening.cmake. First the module on
# its own, in a small project of one static library and one program: for
# each kind of build, the flags each compile and link gets, and whether a
# packager's own flags are left alone. Then what the flags do, in the
# program built with them and in this build directory's two programs, when
# this build is one the module hardens.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

project=$PACKAGING_TMP/project
mkdir "$project"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(hardening_probe LANGUAGES CXX)
include($QUOTAMAN_SOURCE_DIR/cmake/QuotamanHardening.cmake)
add_library(probe_core STATIC core.cpp)
add_executable(probe main.cpp)
target_link_libraries(probe PRIVATE probe_core)
file(WRITE \${CMAKE_BINARY_DIR}/hardened.txt "\${QUOTAMAN_HARDENED}")
CMAKE
# A text copied into an array on the stack: what the stack protector guards,
# and a copy that _FORTIFY_SOURCE checks against the array's size. The probe
# is only built and looked at, never run.
cat >"$project/core.cpp" <<'CPP'
#include <cstdio>
#include <cstring>
void printLine(const char* text) {
  char line[64];
  std::strcpy(line, text);
  std::puts(line);
}
CPP
cat >"$project/main.cpp" <<'CPP'
void printLine(const char* text);
int main(int argc, char** argv) { printLine(argc > 1 ? argv[1] : "none"); }
CPP

ours_compile=(-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -Wformat
  -Werror=format-security -fPIE)
# shellcheck disable=SC2054  # the linker flags hold commas
ours_link=(-pie -Wl,-z,relro -Wl,-z,now)

# The probe is configured (and built, where it is looked at) for every case
# first, side by side, each in its own directory; the checks come after.
dir_for() {  # name
  local name=${1//[^A-Za-z0-9+]/-}
  echo "$PACKAGING_TMP/build-$name"
}
# start NAME [build] ARGS...: configures the probe in the background, then
# writes ninja's commands for it, and with "build" builds it too.
start() {
  local name=$1 dir build=false
  dir=$(dir_for "$1")
  shift
  if [[ "${1:-}" == build ]]; then
    build=true
    shift
  fi
  (
    cmake -S "$project" -B "$dir" -G Ninja "$@" &&
      ninja -C "$dir" -t commands probe >"$dir/commands" &&
      { ! $build || cmake --build "$dir"; }
  ) >"$dir.log" 2>&1 </dev/null &
}
# use NAME: the directory of a case whose probe is ready, in $dir.
use() {
  dir=$(dir_for "$1")
  [[ -f "$dir/commands" ]] || { cat "$dir.log" >&2; fail "$1: the probe does not configure"; }
}

# The compile line of a source and the link line, as ninja would run them,
# padded with blanks so that flags match as whole words.
compile_line() {  # dir source
  echo " $(grep -- "-c [^ ]*/$2\$" "$1/commands") "
}
link_line() {  # dir
  echo " $(tail -1 "$1/commands") "
}

# count WORD LINE: how often WORD stands in LINE.
count() {
  { grep -o -- " $1 " <<<"${2// /  }" || true; } | wc -l
}

# expect NAME HOW WHERE FLAGS...: in each compile line (WHERE "compile") or
# the link line ("link") of $dir, every flag is there once (HOW "once") or
# not at all ("none").
expect() {
  local name=$1 how=$2 where=$3 line flag n lines
  shift 3
  case $where in
    compile) lines=("$(compile_line "$dir" core.cpp)" "$(compile_line "$dir" main.cpp)") ;;
    link) lines=("$(link_line "$dir")") ;;
  esac
  for line in "${lines[@]}"; do
    for flag in "$@"; do
      n=$(count "$flag" "$line")
      case $how in
        once) ((n == 1)) || fail "$name: $flag is there $n times in:$line" ;;
        none) ((n == 0)) || fail "$name: $flag should not be in:$line" ;;
      esac
    done
  done
}

# Each kind of build: all of the flags, or none.
kinds=$(
  cat <<'CASES'
a Release build|once|-DCMAKE_BUILD_TYPE=Release
a RelWithDebInfo build|once|-DCMAKE_BUILD_TYPE=RelWithDebInfo
a MinSizeRel build|once|-DCMAKE_BUILD_TYPE=MinSizeRel
a build type spelt in lower case|once|-DCMAKE_BUILD_TYPE=release
a Debug build, unoptimised|none|-DCMAKE_BUILD_TYPE=Debug
a build of no type, unoptimised|none|
hardening turned off|none|-DCMAKE_BUILD_TYPE=Release -DQUOTAMAN_HARDENING=OFF
the sanitizer build|none|-DCMAKE_BUILD_TYPE=Release -DQUOTAMAN_SANITIZE=ON
the ThreadSanitizer build|none|-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTAMAN_TSAN=ON
the fuzzing build|none|-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTAMAN_FUZZ=ON
CASES
)
while IFS='|' read -r name how args; do
  read -r -a args <<<"$args"
  start "$name" "${args[@]}"
done <<<"$kinds"

# A packager's own flags: each protection the packager has decided on,
# either way, is left as it is; the others are still added.
start "a packager's choices" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS=-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fno-stack-protector -Wformat=2" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,lazy"
start "dpkg-buildflags" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro"
start "a packager's PIE setting" -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
start "no optimisation" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O0

# What the flags do: the probe built hardened by each compiler there is,
# and as a Debug build, which is not hardened.
compilers=(g++)
command -v clang++ >/dev/null && compilers+=(clang++)
for compiler in "${compilers[@]}"; do
  CXX=$compiler start "built by $compiler" build -DCMAKE_BUILD_TYPE=Release
done
start "built as Debug" build -DCMAKE_BUILD_TYPE=Debug
wait

while IFS='|' read -r name how args; do
  use "$name"
  expect "$name" "$how" compile "${ours_compile[@]}"
  expect "$name" "$how" link "${ours_link[@]}"
  # What the packaging tests are told of the build.
  hardened=$(cat "$dir/hardened.txt")
  case $how in
    once) [[ "$hardened" == ON ]] || fail "$name: QUOTAMAN_HARDENED is [$hardened], not ON" ;;
    none) [[ "$hardened" == OFF ]] || fail "$name: QUOTAMAN_HARDENED is [$hardened], not OFF" ;;
  esac
  echo "$name: $how"
done <<<"$kinds"

name="a packager's choices"
use "$name"
expect "$name" none compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security
expect "$name" once compile -D_FORTIFY_SOURCE=3 -fno-stack-protector -Wformat=2 -fstack-clash-protection -fPIE
expect "$name" none link -Wl,-z,now
expect "$name" once link -Wl,-z,lazy -Wl,-z,relro -pie
echo "$name: left alone, the rest added"

name="dpkg-buildflags"
use "$name"
expect "$name" once compile "${ours_compile[@]}"
expect "$name" once link "${ours_link[@]}"
echo "a packager's flags from $name: the rest added, nothing twice"

name="a packager's PIE setting"
use "$name"
expect "$name" none compile -fPIE
expect "$name" none link -pie
expect "$name" once compile -D_FORTIFY_SOURCE=2
echo "$name: left alone"

name="no optimisation"
use "$name"
expect "$name" none compile -D_FORTIFY_SOURCE=2
expect "$name" once compile -fstack-protector-strong
echo "a Release build the packager does not optimise: no _FORTIFY_SOURCE"

for compiler in "${compilers[@]}"; do
  use "built by $compiler"
  [[ -x "$dir/probe" ]] || { cat "$dir.log" >&2; fail "$compiler: the probe does not build"; }
  assert_hardened_elf "$dir/probe"
  echo "the probe built by $compiler: hardened"
done
use "built as Debug"
[[ -x "$dir/probe" ]] || { cat "$dir.log" >&2; fail "Debug: the probe does not build"; }
if (assert_hardened_elf "$dir/probe") 2>/dev/null; then
  fail "the Debug build's probe looks hardened: the ELF checks cannot tell"
fi
echo "the probe's Debug build: not hardened"

# This build directory's programs.
if build_is_hardened; then
  fortify=fortify
  build_fortifies_printf || fortify=no-fortify
  for program in "$QUOTAMAN_BUILD_DIR/quotaman" "$QUOTAMAN_BUILD_DIR/tools/quotaman-mkusers"; do
    assert_hardened_elf "$program" "$fortify"
  done
  echo "quotaman and quotaman-mkusers: hardened ($(build_compiler_id); checked calls: $fortify)"
else
  echo "this build directory is not hardened (build type '$(cache_value CMAKE_BUILD_TYPE)'," \
    "QUOTAMAN_HARDENED '${QUOTAMAN_HARDENED:-}'): its programs are not checked"
fi
