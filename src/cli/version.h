// The version of the programs, as the build gives it (the project version in
// CMakeLists.txt), for their --version lines.
#pragma once

#include <string_view>

#ifndef QUOTAMAN_VERSION_TEXT
#error "the build defines QUOTAMAN_VERSION_TEXT from the project version"
#endif

namespace quotaman {

inline constexpr std::string_view programVersion = QUOTAMAN_VERSION_TEXT;

}  // namespace quotaman
