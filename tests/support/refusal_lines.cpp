/*
 * Joins the refusal and the hint into two newline-ended lines.
 */
#include "support/refusal_lines.h"

namespace quotaman::testing {

std::string hinted(const std::string& line, const std::string& program) {
  return program + ": " + line + "\nTry '" + program + " --help' for more information.\n";
}

}  // namespace quotaman::testing
