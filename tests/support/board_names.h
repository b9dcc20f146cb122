// A test board's callers by name, as the scan hands them to the history.
#pragma once

#include <vector>

#include "history/listing_history.h"
#include "records/user_record.h"

namespace quotaman::testing {

// Every caller of the board, record n being its n-th entry (the records as
// userRecord makes them).
ScannedNames namesOfBoard(const std::vector<UserFields>& board);

}  // namespace quotaman::testing
