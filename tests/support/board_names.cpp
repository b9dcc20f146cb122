/*
 * Collects a board's user names by way of the record built for each.
 */
#include "support/board_names.h"

#include "support/users_files.h"

namespace quotaman::testing {

ScannedNames namesOfBoard(const std::vector<UserFields>& board) {
  ScannedNames names;
  for (std::size_t i = 0; i < board.size(); ++i) {
    // Numbering starts at 1, so board[0] is added as 1.
    names.add(static_cast<int>(i + 1), userRecord(board[i]).userName());
  }
  return names;
}

}  // namespace quotaman::testing
