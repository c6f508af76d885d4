#include "ui/journal_view.h"

#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>

namespace trelvo::ui {

JournalView::JournalView(EventJournal& journal, JournalPane pane, QWidget* parent)
    : QPlainTextEdit(parent), journal_(journal), pane_(pane) {
  setObjectName(pane == JournalPane::kMemIn ? QStringLiteral("MemIn") : QStringLiteral("MemOut"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  menu_ = new QMenu(this);
  clear_action_ = menu_->addAction(QStringLiteral("Очистить"));
  connect(clear_action_, &QAction::triggered, this, [this] { journal_.ClearPane(pane_); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { menu_->popup(viewport()->mapToGlobal(pos)); });
}

void JournalView::Sync() {
  const auto& lines = journal_.PaneLines(pane_);
  const QString first = lines.empty() ? QString() : QString::fromStdString(lines.front());
  if (lines.size() < shown_ || first != first_line_) {
    clear();
    shown_ = 0;
  }
  for (; shown_ < lines.size(); ++shown_) appendPlainText(QString::fromStdString(lines[shown_]));
  first_line_ = first;
  // The newest line shows from its start, stamp included, not from its end: the
  // cursor waits there, so the view keeps it in sight also when it is laid out
  // later, as a pane filled while its page was hidden is when the page is shown.
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.movePosition(QTextCursor::StartOfBlock);
  setTextCursor(cursor);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  horizontalScrollBar()->setValue(0);
}

}  // namespace trelvo::ui
