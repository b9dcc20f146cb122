// The sample board that comes with the program: its committed USERS must be
// what the maker builds from its caller list, and the list must show what
// its own header promises for the suggested settings.
#include <gtest/gtest.h>

#include <string>

#include "records/record_scanner.h"
#include "support/users_files.h"
#include "users_maker.h"

namespace quotaman {
namespace {

const std::string sampleDir = QUOTAMAN_SAMPLE_SOURCE_DIR;

TEST(SampleBoardTest, CommittedUsersIsBuiltFromTheCallerList) {
  const std::string list = testing::readFile(sampleDir + "/callers.txt");
  const std::string committed = testing::readFile(sampleDir + "/USERS");
  const std::string built = mkusers::makeUsersFile(mkusers::parseCallers(list));
  EXPECT_EQ(committed.size(), built.size());
  EXPECT_TRUE(committed == built)
      << "rebuild it: quotaman-mkusers --force -o sample/USERS sample/callers.txt";
}

TEST(SampleBoardTest, ListsWhatItsHeaderSaysForTheSuggestedSettings) {
  const auto callers = mkusers::parseCallers(testing::readFile(sampleDir + "/callers.txt"));
  EXPECT_EQ(callers.size(), 60u);
  ReportSettings settings;
  settings.ratioLimit = 10;
  settings.lowLevel = 10;
  settings.newLevel = 20;
  struct Case {
    const char* name;
    ReportKind kind;
    int expected;
  };
  for (const Case& c :
       {Case{"violators", 1, 22}, Case{"LOW users", 2, 8}, Case{"NEW users", 3, 8}}) {
    SCOPED_TRACE(c.name);
    int selected = 0;
    int withoutUploads = 0;
    int overflowing = 0;
    for (std::size_t i = 0; i < callers.size(); ++i) {
      const UserRecord record(mkusers::makeRecord(callers[i], i + 1));
      const float ratio = computeUserRatio(record);
      if (isSelected(c.kind, record, ratio, settings)) {
        ++selected;
        withoutUploads += record.uploads() == 0;
        overflowing += ratio >= 100;
      }
    }
    EXPECT_EQ(selected, c.expected);
    if (c.kind == 1) {
      EXPECT_EQ(withoutUploads, 7);
      EXPECT_EQ(overflowing, 1);
    }
  }
}

}  // namespace
}  // namespace quotaman
