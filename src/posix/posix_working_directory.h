// The directories of -C entered before the program does anything else, so
// that every file it opens by a relative name (USERS, LPT1, a caller list)
// is found there. Adapter: chdir(2).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quotaman {

// Enters each directory in turn, each from the one before. Returns the line
// for standard error when one cannot be entered, naming it and the reason:
// "quotaman: cannot change to directory 'x': No such file or directory".
std::optional<std::string> enterDirectories(std::string_view program,
                                            std::span<const std::string> directories);

}  // namespace quotaman
