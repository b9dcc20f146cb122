/*
 * Splits printer bytes into lines and builds runs of line ends for expected output.
 */
#include "report/report_rig.h"

#include <algorithm>

namespace quotaman::testing {

std::vector<std::string> printerLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A CR LF found right at start yields an empty line, so "a\r\n\r\n" gives "a" and "".
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) {
    lines.push_back(bytes.substr(start));
  }
  return lines;
}

std::string lineEnds(int n) {
  std::string text;
  // With n zero or negative the text stays empty.
  for (int i = 0; i < n; ++i) {
    text += "\r\n";
  }
  return text;
}

}  // namespace quotaman::testing
