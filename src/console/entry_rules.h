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

// True when the number entry rule reads the entry, after its leading
// blanks, as a number and nothing else: "10", "-2.5", "1E2", "&H1F". False
// when it ignores something after the number ("1O", "10:1", "1 0") or reads
// a malformed form as 0 ("abc", "", "1E", "&", 19 digits). Throws RunError
// 6 for a number beyond single precision, as the rule does.
bool numberEntryReadsWhole(std::string_view entry);

}  // namespace quotaman
