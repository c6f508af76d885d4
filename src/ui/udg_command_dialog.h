#pragma once

#include <QDialog>
#include <optional>

#include "core/text_forms.h"
#include "oik/create_udg_command.h"
#include "oik/udg_command_rules.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

// The command dialog "График УДГ": the kind, the value, the transition range
// from and to (date and "hh:mm"), the operator's name, "Выполнить" and
// "Отмена". It opens on today at the current time with the kind and value of
// the last command; "Выполнить" closes it only when the range and the name pass
// the checks, a broken rule or a time that is none keeps it open.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2(Workstation& ws, std::optional<DateTime> latest_begin, QWidget* parent);

  // What was confirmed; valid once the dialog was accepted.
  const UdgCommandInput& input() const { return input_; }

 public slots:
  void BitBtn1Click();  // "Выполнить"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KindChosen(int kind);
  UdgRangeFields ShownRange() const;
  void ShowRange(const UdgRangeFields& fields);
  // Applies one coupling rule to the fields shown.
  void Couple(void (*rule)(UdgRangeFields&));

  Workstation& ws_;
  std::optional<DateTime> latest_begin_;
  UdgCommandInput input_;
  QButtonGroup* kinds_;
  QLabel* value_label_;
  QLineEdit* value_;
  QDateEdit* begin_date_;
  QLineEdit* begin_time_;
  QDateEdit* end_date_;
  QLineEdit* end_time_;
  QComboBox* name_;
  bool coupling_ = false;
};

}  // namespace trelvo::ui
