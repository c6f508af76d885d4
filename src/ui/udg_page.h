#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "oik/command_history.h"

class QPushButton;
class QTableView;

namespace trelvo::ui {

class CommandHistoryModel;

// The UDG page: the label "История команд:", the command history grid GridCmd
// with its six headings, and the button "Создать команду…".
class UdgPage : public QWidget {
  Q_OBJECT

 public:
  explicit UdgPage(QWidget* parent);

  QTableView* history() const { return history_; }
  QPushButton* create_button() const { return create_; }
  // The rows the grid shows, as the file gave them.
  const std::vector<CommandHistoryRow>& rows() const;

  // The history file the grid shows. It is read when the page is first shown
  // (a start on another page does not wait for a long history) and at once
  // when the page is showing.
  void SetHistoryFile(std::string path);
  // LoadCommandHistory: the grid filled from the history file and its columns
  // fitted to their texts. False when the load stopped on an error; the rows
  // read before it are shown.
  bool LoadCommandHistory();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string path_;
  bool loaded_ = false;
  CommandHistoryModel* model_;
  QTableView* history_;
  QPushButton* create_;
};

}  // namespace trelvo::ui
