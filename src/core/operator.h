#pragma once

#include <optional>
#include <string>

namespace trelvo {

enum class DialogType { kWarning, kError, kInformation, kConfirmation };
enum class DialogButton { kOk, kYes, kNo, kCancel };
// How many buttons a question has: OK; Yes and No; Yes, No and Cancel.
enum class DialogButtons { kOk = 1, kYesNo = 2, kYesNoCancel = 3 };
// Controls that a check may send the operator to: the server name field of the
// options page, the date control of a schedule page (shown over cell (0,0) as
// when the operator picks a date), the time shift list of the options page.
enum class FocusTarget { kServerName, kPbrDate, kPpbrDate, kTimeShift };

// What the program shows or asks the person at the workstation. The window
// implements it with dialogs; the headless gateway writes to stderr and the log;
// tests script the answers and record what was shown.
class Operator {
 public:
  virtual ~Operator() = default;

  // The program's message box with Russian buttons and titles.
  virtual DialogButton ShowDialogMessage(const std::string& text, DialogType type,
                                         DialogButtons buttons) = 0;
  // A plain message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The program's error box for a stopping error (the "." rule already applied).
  virtual void ShowError(const std::string& text) = 0;
  // A file to open, or nothing when the choice was cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const std::string& filter) = 0;

  // The first panel of the status bar, repainted at once.
  virtual void SetStatusText(const std::string& text) = 0;
  // The progress bar, 0 … 150.
  virtual void SetProgress(int position) = 0;
  // Something the window shows has changed; repaint it now even during long work.
  virtual void StateChanged() {}
  // Lets queued window events run during long work (no-op outside the window).
  virtual void ProcessEvents() {}
  // Brings the control's page to the front and gives the control the focus.
  virtual void FocusControl(FocusTarget target) { (void)target; }
};

// Shows a stopping error in the program's error box.
void ReportStoppingError(Operator& op, const std::string& message);

}  // namespace trelvo
