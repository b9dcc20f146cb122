// The callers a sysop keeps out of every list the run makes: the sysop and
// the co-sysops, by their security levels or by name. An exempt caller is
// read and counted as every other record, but listed nowhere: not on the
// screen, not on paper, not in the files beside the report.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/user_record.h"

namespace quotaman {

struct LevelRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const LevelRange&, const LevelRange&) = default;
};

// "100-255", "255", "10,20,100-255": levels and ranges of levels 0 to 255,
// split by commas; a range's first level at most its last. None when the
// text is no such list.
std::optional<std::vector<LevelRange>> parseLevelList(std::string_view text);

// A name as the board compares names: ASCII letters in either case alike,
// the blanks and NULs after it, and the blanks before it, left out.
std::string boardNameKey(std::string_view name);

class CallerExemption {
 public:
  void addLevels(const std::vector<LevelRange>& levels);
  // One name a line (LF or CR LF); blank lines are no name.
  void addNames(std::string_view fileText);

  bool exempts(const UserRecord& record) const;
  std::size_t nameCount() const { return names_.size(); }

 private:
  std::vector<LevelRange> levels_;
  std::vector<std::string> names_;  // each as boardNameKey makes it
};

}  // namespace quotaman
