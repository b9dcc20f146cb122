// The board the benchmarks run on: `records` callers in a scratch directory
// of its own, every one downloading far more than a ratio limit of 0
// allows, so that every one is selected.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "users_maker.h"

namespace quotaman::bench {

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

}  // namespace quotaman::bench
