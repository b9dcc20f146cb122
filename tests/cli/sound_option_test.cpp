// --sound: how the tones are heard, each way of writing it and each value
// refused, with the exact lines a refusal puts on standard error.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/refusal_lines.h"

namespace quotaman::CommandLine {
namespace {

using testing::hinted;

TEST(SoundOption, ReadsTheChoiceAndRefusesAnyOther) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // Compared on accepted lines alone; the refused rows hold Automatic just to fill the field.
    SoundChoice sound;
    std::string refusal;
  };
  // The row with the control byte shows how a refusal quotes a value: "of" and "[2Jf" stay in
  // plain quotes and the ESC between them becomes $'\033', so the terminal showing the message
  // does not act on it. The shortened --soun is not taken for --sound, and its text is written out
  // in full because it has a suggestion between the error and the hint.
  const Case cases[] = {
      {"none: auto", {}, SoundChoice::Automatic, ""},
      {"auto", {"--sound", "auto"}, SoundChoice::Automatic, ""},
      {"device", {"--sound", "device"}, SoundChoice::Device, ""},
      {"bell, attached", {"--sound=bell"}, SoundChoice::Bell, ""},
      {"off", {"--sound", "off"}, SoundChoice::Off, ""},
      {"in capitals", {"--sound", "OFF"}, SoundChoice::Off, ""},
      {"the last one given", {"--sound", "off", "--sound=bell"}, SoundChoice::Bell, ""},
      {"beside the answers", {"--mono", "--sound", "bell", "--ratio", "10"}, SoundChoice::Bell, ""},
      {"another word",
       {"--sound", "loud"},
       SoundChoice::Automatic,
       hinted("--sound 'loud': the sound is auto, device, bell or off")},
      {"empty",
       {"--sound="},
       SoundChoice::Automatic,
       hinted("--sound '': the sound is auto, device, bell or off")},
      {"without its value",
       {"--sound"},
       SoundChoice::Automatic,
       hinted("option '--sound' needs a value")},
      {"a control byte in the value, escaped",
       {"--sound", "of\x1b[2Jf"},
       SoundChoice::Automatic,
       hinted("--sound 'of'$'\\033''[2Jf': the sound is auto, device, bell or off")},
      {"no prefix, and the option near it suggested",
       {"--soun", "off"},
       SoundChoice::Automatic,
       "quotaman: unknown option '--soun'\nDid you mean '--sound'?\n"
       "Try 'quotaman --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    EXPECT_EQ(request.refusal, c.refusal);
    // The action follows from the refusal text: an empty one must go with Run, any other with
    // Refuse, so the two cannot disagree.
    EXPECT_EQ(request.action, c.refusal.empty() ? Action::Run : Action::Refuse);
    if (c.refusal.empty()) {
      EXPECT_EQ(request.sound, c.sound);
    }
  }
}

TEST(SoundOption, TheUsageNamesItsChoices) {
  const std::string text = usage();
  // The choices are sought one by one anywhere in the text, so the usage may lay them out and
  // describe them as it likes.
  for (const char* word : {"--sound HOW", "auto", "device", "bell", "off"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(text.find(word), std::string::npos);
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
