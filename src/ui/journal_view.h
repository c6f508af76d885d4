#pragma once

#include <QPlainTextEdit>

#include "core/event_journal.h"

class QMenu;

namespace trelvo::ui {

// One journal pane of the gateway page (MemIn or MemOut): the journal's lines,
// read-only, following the newest line, with the context menu "Очистить".
class JournalView : public QPlainTextEdit {
  Q_OBJECT

 public:
  JournalView(EventJournal& journal, JournalPane pane, QWidget* parent);

  // Brings the shown lines up to the journal's: appends new lines, or shows
  // them anew after the pane was cleared or trimmed.
  void Sync();
  QAction* clear_action() const { return clear_action_; }

 private:
  EventJournal& journal_;
  JournalPane pane_;
  size_t shown_ = 0;
  QString first_line_;
  QMenu* menu_;
  QAction* clear_action_;
};

}  // namespace trelvo::ui
