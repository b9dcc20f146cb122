// The version of the programs, as the build gives it (the project version in
// CMakeLists.txt), and their --version text.
#pragma once

#include <string>
#include <string_view>

#ifndef QUOTAMAN_VERSION_TEXT
#error "the build defines QUOTAMAN_VERSION_TEXT from the project version"
#endif

namespace quotaman {

inline constexpr std::string_view programVersion = QUOTAMAN_VERSION_TEXT;

// In the GNU coding standards' form: the name and version, the copyright,
// the licence and the warranty.
inline std::string versionText(std::string_view programName) {
  return std::string(programName) + " " + std::string(programVersion) +
         "\n"
         "Copyright (C) 2026 the QUOTAMAN developers\n"
         "License MIT: <https://spdx.org/licenses/MIT.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quotaman
