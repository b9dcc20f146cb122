// The undoing of what a scope installed, one step for each install, run in
// the reverse order of the installs when the scope is left, whichever way:
// every hook between two devices is taken away before either goes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace quotaman {

class UndoSteps {
 public:
  UndoSteps() = default;
  ~UndoSteps() { undoAll(); }
  UndoSteps(const UndoSteps&) = delete;
  UndoSteps& operator=(const UndoSteps&) = delete;

  // Keeps `undo`, then runs `install`: an install that throws is undone
  // with the others (an undo step takes away what may not be there).
  void install(const std::function<void()>& install, std::function<void()> undo) {
    steps_.push_back(std::move(undo));
    install();
  }

  // Every step kept, the last first; once. A step does not throw.
  void undoAll() noexcept {
    while (!steps_.empty()) {
      const std::function<void()> step = std::move(steps_.back());
      steps_.pop_back();
      step();
    }
  }

 private:
  std::vector<std::function<void()>> steps_;
};

}  // namespace quotaman
