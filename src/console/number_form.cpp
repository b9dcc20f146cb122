#include "console/number_form.h"

namespace quotaman {

std::string numberForm(float) { return " 0 "; }
std::string formattedField(int, float) { return "0"; }

}  // namespace quotaman
