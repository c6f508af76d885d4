/*
 * Scripted replies for TestOperator: each question or file choice takes the oldest queued answer.
 */
#include "support/test_operator.h"

#include <gtest/gtest.h>

namespace trelvo::testing {

DialogButton TestOperator::ShowDialogMessage(const std::string& text, DialogType type,
                                             DialogButtons buttons) {
  // The question is recorded first, so an unexpected one still shows up in questions.
  questions.push_back({text, type, buttons});
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    // The test fails but goes on: OK for an OK-only dialog, Cancel otherwise.
    return buttons == DialogButtons::kOk ? DialogButton::kOk : DialogButton::kCancel;
  }
  const DialogButton answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<std::string> TestOperator::ChooseFileToOpen(const std::string&) {
  // An empty queue acts as a cancelled choice.
  if (files_.empty()) return std::nullopt;
  auto file = files_.front();
  files_.pop_front();
  return file;
}

}  // namespace trelvo::testing
