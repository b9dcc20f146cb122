// All of a text written to a descriptor, as both programs write their usage,
// version and (the maker) a USERS file. Adapter: write(2).
#pragma once

#include <string_view>

namespace quotaman {

// Writes every byte, going on after EINTR and short writes. False, with
// errno telling why, when the descriptor refuses them.
bool writeAll(int fd, std::string_view bytes);

}  // namespace quotaman
