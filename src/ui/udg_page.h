#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace trelvo::ui {

// The UDG page: the command history grid GridCmd with its six headings and the
// button "Создать команду…".
class UdgPage : public QWidget {
  Q_OBJECT

 public:
  explicit UdgPage(QWidget* parent);

  QTableWidget* history() const { return history_; }
  QPushButton* create_button() const { return create_; }

 private:
  QTableWidget* history_;
  QPushButton* create_;
};

}  // namespace trelvo::ui
