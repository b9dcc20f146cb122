// The run the benchmarks drive in-process: the board, and the keys that
// answer its dialog.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.h"
#include "users_maker.h"

namespace quotaman::bench {

// `records` callers in a scratch directory of its own, every one downloading
// far more than a ratio limit of 0 allows, so that every one is selected.
inline std::filesystem::path makeBenchBoard(const std::string& prefix, int records) {
  const auto board =
      std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(board);
  std::vector<mkusers::Caller> callers;
  for (int i = 1; i <= records; ++i) {
    callers.push_back({"CALLER " + std::to_string(i), 10, i % 500, 1, 1 + i % 90});
  }
  const std::string bytes = mkusers::makeUsersFile(callers);
  std::FILE* file = std::fopen((board / "USERS").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return board;
}

// Answers the dialog (colour, the title's ENTER, ratio limit 0 so that every
// caller is above it, the two levels, both outputs, confirmed, report 1),
// then presses ENTER at every page prompt and at the trailer.
class AnsweringKeyboard : public Keyboard {
 public:
  Key waitKey() override {
    if (next_ < answers_.size()) {
      const char c = answers_[next_++];
      return c == '\n' ? Key{KeyKind::Enter, 0}
                       : Key{KeyKind::Character, static_cast<std::uint8_t>(c)};
    }
    return Key{KeyKind::Enter, 0};
  }
  bool breakPending() override { return false; }
  void discardTypeAhead() override {}

 private:
  std::string_view answers_ = "Y\n\n0\n10\n20\nB\nY\n1\n";
  std::size_t next_ = 0;
};

}  // namespace quotaman::bench
