// The hooks a scope installs, taken away the last first whichever way the
// scope is left.
#include "console/undo_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quotaman {
namespace {

// Every install and undo appends its mark to one log, so a single string shows both what ran and
// in which order.
TEST(UndoSteps, EachInstallIsUndoneTheLastFirstWhicheverWayTheScopeIsLeft) {
  struct Case {
    const char* name;
    bool throwsAfterInstalls;  // the scope is left by an exception
    bool secondInstallThrows;
    std::string expected;
  };
  const Case cases[] = {
      {"left at its end", false, false, "+a+b+c-c-b-a"},
      {"left by an exception", true, false, "+a+b+c-c-b-a"},
      {"an install that throws is undone with those before it", false, true, "+a+b-b-a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    try {
      // Lives inside the try block, so its destructor has run before the log is compared,
      // whichever way the block ends.
      UndoSteps steps;
      steps.install([&] { log += "+a"; }, [&] { log += "-a"; });
      steps.install(
          [&] {
            // Logged before the throw, as a hook half installed would be; the expected -b shows
            // that its undo still runs, while c is never reached.
            log += "+b";
            if (c.secondInstallThrows) {
              throw std::runtime_error("no room");
            }
          },
          [&] { log += "-b"; });
      steps.install([&] { log += "+c"; }, [&] { log += "-c"; });
      if (c.throwsAfterInstalls) {
        throw std::runtime_error("the run failed");
      }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(log, c.expected);
  }
}

TEST(UndoSteps, UndoneOnceWhenUndoneBeforeTheEnd) {
  std::string log;
  {
    UndoSteps steps;
    steps.install([&] { log += "+a"; }, [&] { log += "-a"; });
    // The steps undone here are forgotten but the object stays usable: the scope's end undoes b
    // alone, and -a appears once.
    steps.undoAll();
    EXPECT_EQ(log, "+a-a");
    steps.install([&] { log += "+b"; }, [&] { log += "-b"; });
  }
  EXPECT_EQ(log, "+a-a+b-b");
}

}  // namespace
}  // namespace quotaman
