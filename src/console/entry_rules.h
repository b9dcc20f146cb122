// How a typed entry becomes an answer: the text entry rule and the number
// entry rule of the program's questions.
#pragma once

#include <string>
#include <string_view>

namespace quotaman {

// Leading blanks dropped, cut before the first comma, everything else kept.
std::string textEntryRule(std::string_view entry);

// The number at the start of the entry ("&H1F" and friends included), 0 when
// there is none; throws RunError 6 when it is beyond single precision.
float numberEntryRule(std::string_view entry);

}  // namespace quotaman
