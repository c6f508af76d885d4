/*
 * Writes operator output to a stream and, once a journal is attached, also to the journal with a
 * leading blank. Questions are answered yes without waiting.
 */
#include "gateway/console_operator.h"

#include <ostream>

#include "core/event_journal.h"

namespace trelvo {

void ConsoleOperator::Tell(const std::string& text) {
  out_ << text << std::endl;
  if (journal_) journal_->WriteJournal(" " + text);
}

DialogButton ConsoleOperator::ShowDialogMessage(const std::string& text, DialogType,
                                                DialogButtons buttons) {
  if (buttons == DialogButtons::kOk) {
    Tell(text);
    return DialogButton::kOk;
  }
  // Any button set other than OK alone counts as a question and returns kYes.
  Tell(text + " — Да");
  return DialogButton::kYes;
}

void ConsoleOperator::ShowMessage(const std::string& text) { Tell(text); }

void ConsoleOperator::ShowError(const std::string& text) { Tell("Ошибка: " + text); }

std::optional<std::string> ConsoleOperator::ChooseFileToOpen(const std::string&) {
  return std::nullopt;
}

}  // namespace trelvo
