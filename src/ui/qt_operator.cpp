/*
 * QtOperator implements Operator with Qt message boxes and file dialogs, parented to the view's
 * dialog parent. Given a scripted operator, it sends the boxes and file choices to that operator
 * instead. Status text, progress, state refresh and focus go to both the view and the scripted
 * operator, whichever is set. QtFileFilter turns pipe-separated filters into Qt's dialog filter
 * syntax.
 */
#include "ui/qt_operator.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "ui/file_dialogs.h"
#include "ui/message_box.h"

namespace trelvo::ui {

// Before SetView is called, boxes and dialogs open with no parent.
QWidget* QtOperator::Parent() const { return view_ ? view_->DialogParent() : nullptr; }

DialogButton QtOperator::ShowDialogMessage(const std::string& text, DialogType type,
                                           DialogButtons buttons) {
  // With a scripted operator, no box is shown and its answer is returned instead.
  if (scripted_) return scripted_->ShowDialogMessage(text, type, buttons);
  return ui::ShowDialogMessage(Parent(), QString::fromStdString(text), type, buttons);
}

void QtOperator::ShowMessage(const std::string& text) {
  if (scripted_) return scripted_->ShowMessage(text);
  // The temporary unique_ptr deletes the box at the end of the statement, after exec returns.
  BuildPlainMessageBox(Parent(), QString::fromStdString(text))->exec();
}

void QtOperator::ShowError(const std::string& text) {
  if (scripted_) return scripted_->ShowError(text);
  BuildErrorBox(Parent(), QString::fromStdString(text))->exec();
}

std::optional<std::string> QtOperator::ChooseFileToOpen(const std::string& filter) {
  if (scripted_) return scripted_->ChooseFileToOpen(filter);
  const QString path = ChooseExistingFile(Parent(), QStringLiteral("Открыть"),
                                          QString::fromStdString(QtFileFilter(filter)));
  // An empty path from the dialog is taken as no choice, and nullopt is returned.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

void QtOperator::SetStatusText(const std::string& text) {
  if (view_) view_->ShowStatusText(text);
  if (scripted_) scripted_->SetStatusText(text);
}

void QtOperator::SetProgress(int position) {
  if (view_) view_->ShowProgress(position);
  if (scripted_) scripted_->SetProgress(position);
}

void QtOperator::StateChanged() {
  if (view_) view_->RefreshFromState();
  if (scripted_) scripted_->StateChanged();
}

// Runs the pending Qt events now, for example to repaint the window during a long operation.
void QtOperator::ProcessEvents() { QCoreApplication::processEvents(); }

void QtOperator::FocusControl(FocusTarget target) {
  if (view_) view_->FocusControl(target);
  if (scripted_) scripted_->FocusControl(target);
}

// A filter without '|' is returned unchanged. Otherwise each description and pattern pair becomes
// "description (patterns)", with ';' turned into spaces and pairs joined by ";;". For example,
// "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)"; after the last pair, pos
// passes the size and the loop ends.
std::string QtFileFilter(const std::string& filter) {
  if (filter.find('|') == std::string::npos) return filter;
  std::string out;
  size_t pos = 0;
  while (pos <= filter.size()) {
    size_t bar = filter.find('|', pos);
    // A trailing description with no '|' after it is dropped.
    if (bar == std::string::npos) break;
    const std::string description = filter.substr(pos, bar - pos);
    size_t next = filter.find('|', bar + 1);
    if (next == std::string::npos) next = filter.size();
    std::string patterns = filter.substr(bar + 1, next - bar - 1);
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (!out.empty()) out += ";;";
    out += description + " (" + patterns + ")";
    pos = next + 1;
  }
  return out;
}

}  // namespace trelvo::ui
