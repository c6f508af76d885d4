#include "ui/options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/platform/file_io.h"
#include "core/window_rules/guarded_action.h"
#include "core/window_rules/options_editing.h"
#include "core/workstation.h"
#include "ui/series_table.h"

namespace trelvo::ui {
namespace {

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

void SetTextKeepingTyping(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (!edit->hasFocus() && edit->text() != value) edit->setText(value);
}

}  // namespace

OptionsPage::OptionsPage(Workstation& ws, QWidget* parent) : QWidget(parent), ws_(ws) {
  // The options keep their natural size and scroll in a small window.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  auto* connection = new QGroupBox(QStringLiteral("Соединение с ТМ сервером"), content);
  auto* connection_form = new QFormLayout(connection);
  connection_form->setVerticalSpacing(3);
  server_ = NamedEdit("Edit1", connection);
  login_ = NamedEdit("Edit2", connection);
  password_ = NamedEdit("Edit3", connection);
  password_->setEchoMode(QLineEdit::Password);
  connection_form->addRow(QStringLiteral("Имя сервера:"), server_);
  connection_form->addRow(QStringLiteral("Логин:"), login_);
  connection_form->addRow(QStringLiteral("Пароль:"), password_);

  auto* editor = new QGroupBox(QStringLiteral("Редактор (отправка в ручном режиме)"), content);
  auto* editor_grid = new QGridLayout(editor);
  editor_grid->setVerticalSpacing(3);
  editor_grid->addWidget(new QLabel(QStringLiteral("Адреса ТИТ:"), editor), 0, 0, 1, 3);
  series_ = new SeriesTable(ws, editor);
  series_->setObjectName(QStringLiteral("StringGrid3"));
  editor_grid->addWidget(series_, 1, 0, 1, 3, Qt::AlignLeft);

  editor_grid->addWidget(new QLabel(QStringLiteral("Сместить при отправке на(ч):"), editor), 2, 0);
  time_shift_ = new QComboBox(editor);
  time_shift_->setObjectName(QStringLiteral("ComboBox1"));
  for (int hours = -4; hours <= 4; ++hours) time_shift_->addItem(QString::number(hours));
  editor_grid->addWidget(time_shift_, 2, 1, 1, 2, Qt::AlignLeft);

  editor_grid->addWidget(new QLabel(QStringLiteral("Размещение данных:"), editor), 3, 0);
  auto* dir_row = new QHBoxLayout();
  day_dir_ = NamedEdit("Edit4", editor);
  browse_ = new QToolButton(editor);
  browse_->setObjectName(QStringLiteral("SpeedButton1"));
  browse_->setText(QStringLiteral("…"));
  dir_row->addWidget(day_dir_);
  dir_row->addWidget(browse_);
  editor_grid->addLayout(dir_row, 3, 1, 1, 2);

  auto* save_row = new QHBoxLayout();
  auto_save_ = new QCheckBox(QStringLiteral("Сохранять изменения"), editor);
  auto_save_->setObjectName(QStringLiteral("CheckBox1"));
  save_row->addWidget(auto_save_);
  save_row->addWidget(new QLabel(QStringLiteral(" при смене даты"), editor));
  save_row->addStretch();
  editor_grid->addLayout(save_row, 4, 0, 1, 3);

  autorun_ = new QCheckBox(QStringLiteral("Автоматически запускать вместе с Windows"), content);
  autorun_->setObjectName(QStringLiteral("CheckBox2"));

  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(connection);
  layout->addWidget(editor);
  layout->addWidget(autorun_);
  layout->addStretch();

  auto edit = [this](auto change) { RunGuarded(ws_.op(), [&] { EditOptions(ws_, change); }); };
  connect(server_, &QLineEdit::textEdited, this,
          [edit](const QString& t) { edit([&](Options& o) { o.server_name = t.toStdString(); }); });
  connect(login_, &QLineEdit::textEdited, this, [edit](const QString& t) {
    edit([&](Options& o) { o.server_login = t.toStdString(); });
  });
  connect(password_, &QLineEdit::textEdited, this, [edit](const QString& t) {
    edit([&](Options& o) { o.server_password = t.toStdString(); });
  });
  connect(time_shift_, &QComboBox::activated, this,
          [edit](int index) { edit([&](Options& o) { o.time_shift_index = index; }); });
  connect(auto_save_, &QCheckBox::clicked, this,
          [edit](bool on) { edit([&](Options& o) { o.auto_save = on; }); });
  connect(autorun_, &QCheckBox::clicked, this,
          [edit](bool on) { edit([&](Options& o) { o.autorun = on; }); });
  connect(day_dir_, &QLineEdit::textEdited, this, [this](const QString& t) {
    RunGuarded(ws_.op(), [&] { EditDayDirectory(ws_, t.toStdString()); });
  });
  connect(browse_, &QToolButton::clicked, this, &OptionsPage::BrowseDayDirectory);
}

void OptionsPage::BrowseDayDirectory() {
  const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Размещение данных"),
                                                        day_dir_->text());
  if (dir.isEmpty()) return;
  day_dir_->setText(dir);
  RunGuarded(ws_.op(), [&] { EditDayDirectory(ws_, dir.toStdString()); });
}

void OptionsPage::Refresh() {
  const Options& o = ws_.options;
  SetTextKeepingTyping(server_, o.server_name);
  SetTextKeepingTyping(login_, o.server_login);
  SetTextKeepingTyping(password_, o.server_password);
  if (!day_dir_->hasFocus() && WithTrailingSlash(day_dir_->text().toStdString()) != o.day_dir)
    day_dir_->setText(QString::fromStdString(o.day_dir));
  if (time_shift_->currentIndex() != o.time_shift_index)
    time_shift_->setCurrentIndex(o.time_shift_index);
  auto_save_->setChecked(o.auto_save);
  autorun_->setChecked(o.autorun);
  series_->Refresh();
}

}  // namespace trelvo::ui
