#include "console/entry_rules.h"

namespace quotaman {

std::string textEntryRule(std::string_view entry) { return std::string(entry); }
float numberEntryRule(std::string_view) { return 0; }

}  // namespace quotaman
