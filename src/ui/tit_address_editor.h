#pragma once

#include <QDialog>
#include <array>

#include "core/schedule/tit_address_editing.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

// The TIT address editor "Адреса ТИТ для импорта": the objects on the left,
// the nine fields of the object shown on the right, "+" and "—", and "ОК",
// which writes the whole table, or "Отмена", which writes nothing.
class TForm3 : public QDialog {
  Q_OBJECT

 public:
  TForm3(Workstation& ws, QWidget* parent);

  const TitAddressWorkingCopy& working_copy() const { return copy_; }

 public slots:
  void SpeedButton1Click();  // "+"
  void SpeedButton2Click();  // "—"
  void BitBtn1Click();       // "ОК"

 private:
  TableAddrEntry ShownFields() const;
  // The fields shown go into the working copy, the name into the list.
  void SaveChange();
  void ShowObject(int index);
  // The list's selection changed: commit the entry shown, show the one selected.
  void LBClick(int row);
  void FillList();

  Workstation& ws_;
  TitAddressWorkingCopy copy_;
  QListWidget* list_;
  std::array<QLineEdit*, TableAddrEntry::kFieldCount> fields_;
  bool loading_ = false;
};

}  // namespace trelvo::ui
