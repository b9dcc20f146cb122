// Text from outside the program (an option, a value, a path) as it is shown
// in a message on standard error: quoted as GNU tools quote it (quotearg's
// shell-escape-always style, what `ls --quoting-style=shell-escape-always`
// prints in a UTF-8 locale), so that no byte of it can drive the terminal
// and no newline can break the message. A plain word is 'word'; a control
// byte, a byte that is no valid UTF-8 and a character that is not printable
// stand as C escapes in $'...' pieces: $'1\e]0;x\a' is '1'$'\033'']0;x'$'\a'.
// A quote is '\'', or, where nothing else needs quoting in double quotes,
// the whole text is in them ("it's"). The result pastes back into a shell
// as the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace quotaman {

std::string shellQuoted(std::string_view text);

}  // namespace quotaman
