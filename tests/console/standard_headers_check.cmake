# The build's check of the headers a folder may include: a folder of the
# C++ library's headers passes, and each of a few folders with one header
# of the system or of another library fails, naming the file and the header.
#
#   cmake -DSCRATCH=<dir> -DCHECK=<QuotamanStandardHeaders.cmake> -P standard_headers_check.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})

function(check_folder name text expect_failure expect_message)
  set(folder ${SCRATCH}/${name})
  file(WRITE ${folder}/sample.cpp "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "${name}: the check let it through")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused it:\n${error}")
  endif()
  if(expect_message AND NOT error MATCHES "${expect_message}")
    message(FATAL_ERROR "${name}: the check did not say '${expect_message}':\n${error}")
  endif()
endfunction()

check_folder(standard
  "#include \"console/pc_screen.h\"\n\n#include <cstdint>\n#include <locale>\n  #  include <string_view>  // a comment\n"
  FALSE "")
check_folder(poll "#include <cstdint>\n#include <poll.h>\n" TRUE "sample.cpp: <poll.h>")
check_folder(sys_stat "#include <sys/stat.h>\n" TRUE "sample.cpp: <sys/stat.h>")
check_folder(c_name "# include <wctype.h>\n" TRUE "sample.cpp: <wctype.h>")
check_folder(other_library "#include <nlohmann/json.hpp>\n" TRUE "sample.cpp: <nlohmann/json.hpp>")
