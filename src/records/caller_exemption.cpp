/*
 * Decides whether a user record is exempt, by security level or by name. parseLevelList yields
 * ranges of the kind addLevels collects, while addNames reduces each line of a text to a key with
 * boardNameKey. exempts tries the ranges first, then makes the same key from the record's name, so
 * a plain string comparison is enough.
 */
#include "records/caller_exemption.h"

#include <algorithm>
#include <charconv>

namespace quotaman {

namespace {

constexpr int highestLevel = 255;

std::optional<int> levelOf(std::string_view text) {
  int level = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, level);
  // from_chars accepts a minus sign and stops at the first stray character, hence the checks on
  // sign and stop; the length limit turns away "0255".
  if (text.empty() || text.size() > 3 || error != std::errc() || stop != end || level < 0 ||
      level > highestLevel) {
    return std::nullopt;
  }
  return level;
}

bool isBlank(char c) {
  return c == ' ' || c == '\0';
}

}  // namespace

std::optional<std::vector<LevelRange>> parseLevelList(std::string_view text) {
  std::vector<LevelRange> levels;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::size_t dash = part.find('-');
    const std::optional<int> first = levelOf(part.substr(0, dash));
    // A lone level becomes a range of one: "255" gives 255 to 255.
    const std::optional<int> last =
        dash == std::string_view::npos ? first : levelOf(part.substr(dash + 1));
    if (!first || !last || *first > *last) {
      return std::nullopt;
    }
    levels.push_back({*first, *last});
    if (comma == std::string_view::npos) {
      return levels;
    }
    // After a trailing comma the text is empty, yet the loop runs once more, so "10," is refused
    // as a whole.
    text.remove_prefix(comma + 1);
  }
}

std::string boardNameKey(std::string_view name) {
  while (!name.empty() && isBlank(name.back())) {
    name.remove_suffix(1);
  }
  while (!name.empty() && isBlank(name.front())) {
    name.remove_prefix(1);
  }
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

void CallerExemption::addLevels(const std::vector<LevelRange>& levels) {
  levels_.insert(levels_.end(), levels.begin(), levels.end());
}

void CallerExemption::addNames(std::string_view fileText) {
  while (!fileText.empty()) {
    const std::size_t end = fileText.find('\n');
    std::string_view line = fileText.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    // A blank line gives an empty key; if kept, it would exempt every record whose name is blank.
    if (std::string key = boardNameKey(line); !key.empty()) {
      names_.push_back(std::move(key));
    }
    fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
  }
}

bool CallerExemption::exempts(const UserRecord& record) const {
  const int level = record.securityLevel();
  if (std::any_of(levels_.begin(), levels_.end(),
                  [level](const LevelRange& r) { return level >= r.first && level <= r.last; })) {
    return true;
  }
  if (names_.empty()) {
    return false;
  }
  const std::string key = boardNameKey(record.userName());
  return std::find(names_.begin(), names_.end(), key) != names_.end();
}

}  // namespace quotaman
