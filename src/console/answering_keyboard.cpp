#include "console/answering_keyboard.h"

#include <utility>

namespace quotaman {

AnsweringKeyboard::AnsweringKeyboard(Keyboard& keyboard, std::vector<PromptAnswer> answers)
    : keyboard_(keyboard), answers_(std::move(answers)) {}

Key AnsweringKeyboard::waitKey() {
  if (answerKeys_.empty() || keyboard_.breakPending()) {
    return keyboard_.waitKey();
  }
  const Key key = answerKeys_.front();
  answerKeys_.pop_front();
  return key;
}

void AnsweringKeyboard::discardTypeAhead() {
  answerKeys_.clear();
  keyboard_.discardTypeAhead();
}

void AnsweringKeyboard::entryBegins(std::string_view prompt) {
  keyboard_.entryBegins(prompt);
  // An answer always ends its entry with ENTER, so nothing of an earlier
  // one is left to mix with this one.
  answerKeys_.clear();
  for (const PromptAnswer& given : answers_) {
    if (given.prompt != prompt) {
      continue;
    }
    for (const char character : given.answer) {
      answerKeys_.push_back(Key{KeyKind::Character, static_cast<std::uint8_t>(character)});
    }
    answerKeys_.push_back(Key{KeyKind::Enter, 0});
    return;
  }
}

}  // namespace quotaman
