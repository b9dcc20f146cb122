// The program's speaker as the composition root hooks it: the bell rung
// for each beep while it is hooked, and never once it is unhooked or where
// the session has no bell.
#include "sound/speaker.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace quotaman {
namespace {

TEST(Speaker, RingsTheBellForEachBeepOnlyWhileHooked) {
  struct Case {
    const char* name;
    SoundChoice choice;
    ScreenOutput screen;
    int ringsWhileHooked;
  };
  const Case cases[] = {
      {"the bell on a terminal", SoundChoice::Bell, ScreenOutput::Terminal, 2},
      {"no bell in plain text", SoundChoice::Bell, ScreenOutput::PlainText, 0},
      {"no bell on a hidden screen", SoundChoice::Bell, ScreenOutput::Hidden, 0},
      {"silent", SoundChoice::Off, ScreenOutput::Terminal, 0},
  };
  const Tone scanTone{2000, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Speaker speaker(c.choice, c.screen, RunFiles{});
    int rings = 0;
    speaker.tones().handOver(Console::beepTone);  // before the hook: no bell yet
    speaker.hook([&rings] { ++rings; });
    speaker.tones().handOver(Console::beepTone);
    speaker.tones().handOver(scanTone);
    speaker.tones().handOver(Console::beepTone);
    EXPECT_EQ(rings, c.ringsWhileHooked);
    speaker.unhook();
    speaker.tones().handOver(Console::beepTone);
    EXPECT_EQ(rings, c.ringsWhileHooked);
  }
}

}  // namespace
}  // namespace quotaman
