#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

class SeriesTable;

// The options page: the OIK connection, the series table, the manual time
// shift, the day-file directory, automatic saving and autorun. Every change goes
// into the workstation's options and enables "Сохранить".
class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  OptionsPage(Workstation& ws, QWidget* parent);

  // Shows the options held in memory; a field being typed in keeps its text.
  void Refresh();

 private:
  void BrowseDayDirectory();

  Workstation& ws_;
  QLineEdit* server_;
  QLineEdit* login_;
  QLineEdit* password_;
  SeriesTable* series_;
  QComboBox* time_shift_;
  QLineEdit* day_dir_;
  QToolButton* browse_;
  QCheckBox* auto_save_;
  QCheckBox* autorun_;
};

}  // namespace trelvo::ui
