# Fails unless every file of FOLDER includes, of the headers in <...>, only
# those of the C++ standard library: no header of the operating system
# (<poll.h>, <sys/stat.h>), of the C library under its C name (<wctype.h>)
# or of another library. The build runs it on the folders that must stay
# free of the system, so that such an include fails the build as an
# include of a folder above fails to compile.
#
#   cmake -DFOLDER=<dir> -P QuotamanStandardHeaders.cmake

cmake_minimum_required(VERSION 3.25)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

if(NOT IS_DIRECTORY "${FOLDER}")
  message(FATAL_ERROR "no folder ${FOLDER}")
endif()
file(GLOB files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    if(NOT header IN_LIST standard_headers)
      get_filename_component(name ${file} NAME)
      list(APPEND found "${name}: <${header}>")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "Only the C++ standard library may be included in ${FOLDER}:\n  ${lines}")
endif()
