// The run's screens are sequences of whole lines: a text and its line end,
// or line ends alone.
#pragma once

#include <string_view>

#include "console/console.h"

namespace quotaman {

inline void printLine(Console& console, std::string_view text) {
  console.printText(OutputDevice::Screen, text);
  console.endLine(OutputDevice::Screen);
}

inline void printEmptyLines(Console& console, int count) {
  for (int i = 0; i < count; ++i) {
    console.endLine(OutputDevice::Screen);
  }
}

}  // namespace quotaman
