#pragma once

#include <string>

#include "core/operator.h"

class QWidget;

namespace trelvo::ui {

// What the window does for its operator: status bar, progress bar, refresh.
class OperatorView {
 public:
  virtual ~OperatorView() = default;
  virtual void ShowStatusText(const std::string& text) = 0;
  virtual void ShowProgress(int position) = 0;
  virtual void RefreshFromState() = 0;
  // The window that boxes are centred on (nothing before the window exists).
  virtual QWidget* DialogParent() = 0;
  // Brings the page of a control to front and puts the focus there.
  virtual void FocusControl(FocusTarget target) { (void)target; }
};

// The desktop program's Operator: Qt message boxes and file dialogs, the status
// bar and progress bar of the main window. Given a scripted operator (tests),
// the boxes and file choices go to it instead, and it also sees the status.
class QtOperator : public Operator {
 public:
  explicit QtOperator(Operator* scripted = nullptr) : scripted_(scripted) {}

  void SetView(OperatorView* view) { view_ = view; }

  DialogButton ShowDialogMessage(const std::string& text, DialogType type,
                                 DialogButtons buttons) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(int position) override;
  void StateChanged() override;
  void ProcessEvents() override;
  void FocusControl(FocusTarget target) override;

 private:
  QWidget* Parent() const;

  Operator* scripted_;
  OperatorView* view_ = nullptr;
};

// A file filter in the "description|*.ext|…" form as a Qt dialog filter.
std::string QtFileFilter(const std::string& filter);

}  // namespace trelvo::ui
