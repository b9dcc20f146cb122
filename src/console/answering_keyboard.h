// A keyboard that types answers given beforehand: told which prompt an entry
// is read at, it types the answer for that prompt and ENTER, key by key, as
// the sysop would, ahead of the keys of the keyboard it wraps. Questions
// without an answer, and everything else, are left to that keyboard, whose
// keys typed ahead wait for them. Ctrl-Break is the wrapped keyboard's: it
// ends the program in the middle of a given answer too. Pure.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.h"

namespace quotaman {

struct PromptAnswer {
  std::string prompt;  // the prompt's text, as the console is given it
  std::string answer;  // printable characters; ENTER follows them
};

class AnsweringKeyboard : public Keyboard {
 public:
  // An answer is typed every time its prompt is shown.
  AnsweringKeyboard(Keyboard& keyboard, std::vector<PromptAnswer> answers);

  Key waitKey() override;
  bool breakPending() override { return keyboard_.breakPending(); }
  void discardTypeAhead() override;
  void entryBegins(std::string_view prompt) override;
  bool keyReady() override { return !answerKeys_.empty() || keyboard_.keyReady(); }

 private:
  Keyboard& keyboard_;
  std::vector<PromptAnswer> answers_;
  std::deque<Key> answerKeys_;
};

}  // namespace quotaman
