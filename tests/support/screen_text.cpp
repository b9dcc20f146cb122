/*
 * Turns rows of the PC screen into trimmed text that tests can compare.
 */
#include "support/screen_text.h"

namespace quotaman::testing {

std::string rowText(const PcScreen& screen, int row) {
  std::string text = screen.rowText(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screenText(const PcScreen& screen) {
  std::string text;
  for (int row = 1; row <= screenRows; ++row) {
    text += rowText(screen, row);
    text += '\n';
  }
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

}  // namespace quotaman::testing
