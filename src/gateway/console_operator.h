#pragma once

#include <iosfwd>

#include "core/operator.h"

namespace trelvo {

class EventJournal;

// The operator of the gateway without a window: messages and errors go to the
// error stream and the log; a question is answered "Да", as automatic saving
// would answer the save question, and logged with its answer.
class ConsoleOperator : public Operator {
 public:
  explicit ConsoleOperator(std::ostream& out) : out_(out) {}
  // The journal that logs what this operator shows; set once it exists.
  void AttachJournal(EventJournal* journal) { journal_ = journal; }

  DialogButton ShowDialogMessage(const std::string& text, DialogType type,
                                 DialogButtons buttons) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter) override;
  void SetStatusText(const std::string&) override {}
  void SetProgress(int) override {}

 private:
  void Tell(const std::string& text);

  std::ostream& out_;
  EventJournal* journal_ = nullptr;
};

}  // namespace trelvo
