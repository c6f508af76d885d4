#pragma once

#include <QDialog>

#include "core/settings/import_settings.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QWidget;

namespace trelvo {
class GatewayStation;
class Workstation;
}  // namespace trelvo

namespace trelvo::ui {

// "Настройки импорта": whether files and mail are imported, where files are
// watched, the mail server and its login, when the mailbox is checked, the hour
// shifts and the delete options. "ОК" writes back only when something changed.
class TImpConfig : public QDialog {
  Q_OBJECT

 public:
  TImpConfig(Workstation& ws, GatewayStation& station, QWidget* parent);

  bool changed() const { return changed_; }
  // The dialog's values as "ОК" would write them.
  ImportConfiguration Shown() const;

 public slots:
  void BitBtn1Click();  // "ОК"
  void TestClick();     // "Проверить связь"

 private:
  void BuildFileBlock(QWidget* box);
  void BuildMailBlock(QWidget* box);
  void ApplyEnableRules();
  // "XML" or "Excel" unchecked while the other is: checked again, no change marked.
  void KeepOneFileKind(QCheckBox* unchecked, QCheckBox* other);
  void MarkChanged();
  void ChooseDirectory();
  void ChooseIniFile();

  Workstation& ws_;
  GatewayStation& station_;
  bool changed_ = false;

  QCheckBox* file_import_;
  QCheckBox* xml_;
  QCheckBox* excel_;
  QLabel* path_caption_;
  QLineEdit* path_;
  QToolButton* path_browse_;
  QCheckBox* from_ini_;
  QLineEdit* ini_;
  QToolButton* ini_browse_;
  QLabel* time_shift_caption_;
  QSpinBox* time_shift_;
  QCheckBox* file_del_;

  QCheckBox* mail_import_;
  QLabel* server_caption_;
  QLineEdit* server_;
  QLabel* login_caption_;
  QLineEdit* login_;
  QLabel* password_caption_;
  QLineEdit* password_;
  QPushButton* test_;
  QRadioButton* at_time_;
  QRadioButton* period_;
  QTimeEdit* time_;
  QLabel* mail_shift_caption_;
  QSpinBox* mail_shift_;
  QCheckBox* mail_del_;
};

}  // namespace trelvo::ui
