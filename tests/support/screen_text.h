// Golden-text views of the PC screen for tests.
#pragma once

#include <string>

#include "console/pc_screen.h"

namespace quotaman::testing {

// The 25 rows, each without its trailing blanks, joined by '\n'; empty rows
// at the bottom are dropped. Bytes are shown as they are stored.
std::string screenText(const PcScreen& screen);

// One row, trailing blanks dropped.
std::string rowText(const PcScreen& screen, int row);

}  // namespace quotaman::testing
