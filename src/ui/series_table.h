#pragma once

#include <QColor>
#include <QTableWidget>

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

inline const QColor kSeriesLineColour(119, 119, 119);

// The series table of the options page: headings "Набор", "Название", "Адрес";
// rows 1-4 the PBR series, 5-8 the PPBR series, 9 the UDG address, column 0
// covered by the kind labels. Names take any key, addresses digits and ":".
class SeriesTable : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 10;
  static constexpr int kRowHeight = 18;  // 17 pixels and the grid line

  SeriesTable(Workstation& ws, QWidget* parent);

  // Shows the names and addresses held in the options.
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void CellChanged(QTableWidgetItem* item);

  Workstation& ws_;
  bool refreshing_ = false;
};

}  // namespace trelvo::ui
