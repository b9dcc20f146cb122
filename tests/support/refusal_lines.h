// The lines a program puts on standard error for a command line it refuses,
// written out whole as the tests expect them.
#pragma once

#include <string>

namespace quotaman::testing {

// "quotaman: LINE", then the hint to the program's --help.
std::string hinted(const std::string& line, const std::string& program = "quotaman");

}  // namespace quotaman::testing
