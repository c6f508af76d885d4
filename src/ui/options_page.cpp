/*
 * Builds the options page inside a scroll area: a connection group, an editor group with the
 * series table and its settings, and an autorun check box. Each user change runs, under RunGuarded
 * with the workstation's operator, either EditOptions with a small mutation of Options or
 * EditDayDirectory. Refresh copies the workstation's options back into the widgets and skips a
 * focused text field so typing is not overwritten. The page listens only to textEdited, activated
 * and clicked, which Qt emits for user actions and not for setText, setCurrentIndex or setChecked.
 * Because of that, Refresh never writes its own values back into the options.
 */
#include "ui/options_page.h"

#include <QCheckBox>
#include <QComboBox>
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
#include "ui/file_dialogs.h"
#include "ui/series_table.h"

namespace trelvo::ui {
namespace {

// Creates a line edit owned by parent, with the given Latin-1 text as its object name.
QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Tight margins and spacing shared by both group grids, so every option fits at the window's
// smallest size.
void Compact(QGridLayout* grid) {
  grid->setContentsMargins(4, 2, 4, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
}

// A focused field keeps what the user is typing. Equal text is also left alone, because setText
// would still move the cursor and clear the field's undo history.
void SetTextKeepingTyping(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (!edit->hasFocus() && edit->text() != value) edit->setText(value);
}

}  // namespace

OptionsPage::OptionsPage(Workstation& ws, QWidget* parent) : QWidget(parent), ws_(ws) {
  // The options keep their natural size and scroll in a small window.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's size, and scroll bars appear only when the viewport is
  // smaller than the content's minimum size.
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  // Laid out to show every option at the window's smallest size: the connection
  // fields in two rows, the editor's settings beside the series table.
  auto* connection = new QGroupBox(QStringLiteral("Соединение с ТМ сервером"), content);
  auto* connection_grid = new QGridLayout(connection);
  Compact(connection_grid);
  server_ = NamedEdit("Edit1", connection);
  login_ = NamedEdit("Edit2", connection);
  password_ = NamedEdit("Edit3", connection);
  password_->setEchoMode(QLineEdit::Password);
  connection_grid->addWidget(new QLabel(QStringLiteral("Имя сервера:"), connection), 0, 0);
  // The server field spans columns 1 to 3, so it lines up with the login and password fields below
  // it; columns 1 and 3 take the spare width.
  connection_grid->addWidget(server_, 0, 1, 1, 3);
  connection_grid->addWidget(new QLabel(QStringLiteral("Логин:"), connection), 1, 0);
  connection_grid->addWidget(login_, 1, 1);
  connection_grid->addWidget(new QLabel(QStringLiteral("Пароль:"), connection), 1, 2);
  connection_grid->addWidget(password_, 1, 3);
  connection_grid->setColumnStretch(1, 1);
  connection_grid->setColumnStretch(3, 1);

  auto* editor = new QGroupBox(QStringLiteral("Редактор (отправка в ручном режиме)"), content);
  auto* editor_grid = new QGridLayout(editor);
  Compact(editor_grid);
  editor_grid->addWidget(new QLabel(QStringLiteral("Адреса ТИТ:"), editor), 0, 0);
  series_ = new SeriesTable(ws, editor);
  series_->setObjectName(QStringLiteral("StringGrid3"));
  // Aligned top-left in its cell, the table keeps its own size instead of stretching over the row.
  editor_grid->addWidget(series_, 1, 0, Qt::AlignLeft | Qt::AlignTop);

  auto* beside = new QVBoxLayout();
  beside->setSpacing(2);
  auto* shift_label = new QLabel(QStringLiteral("Сместить при отправке на(ч):"), editor);
  shift_label->setWordWrap(true);
  beside->addWidget(shift_label);
  time_shift_ = new QComboBox(editor);
  time_shift_->setObjectName(QStringLiteral("ComboBox1"));
  // Nine items from -4 to 4, so an item's index is its hours plus 4: index 4 is no shift, and
  // choosing "-2" stores index 2 in time_shift_index.
  for (int hours = -4; hours <= 4; ++hours) time_shift_->addItem(QString::number(hours));
  beside->addWidget(time_shift_, 0, Qt::AlignLeft);
  beside->addSpacing(6);
  beside->addWidget(new QLabel(QStringLiteral("Размещение данных:"), editor));
  auto* dir_row = new QHBoxLayout();
  dir_row->setSpacing(2);
  day_dir_ = NamedEdit("Edit4", editor);
  browse_ = new QToolButton(editor);
  browse_->setObjectName(QStringLiteral("SpeedButton1"));
  browse_->setText(QStringLiteral("…"));
  dir_row->addWidget(day_dir_);
  dir_row->addWidget(browse_);
  beside->addLayout(dir_row);
  beside->addSpacing(6);
  auto_save_ = new QCheckBox(QStringLiteral("Сохранять изменения"), editor);
  auto_save_->setObjectName(QStringLiteral("CheckBox1"));
  beside->addWidget(auto_save_);
  // The label goes on under the check box's text, where a narrow window has room.
  auto* on_date_change = new QLabel(QStringLiteral(" при смене даты"), editor);
  // The indent is the width of a text-less check box less one space, because the label's text
  // begins with a space.
  on_date_change->setIndent(QCheckBox().sizeHint().width() -
                            QFontMetrics(font()).horizontalAdvance(QStringLiteral(" ")));
  beside->addWidget(on_date_change);
  beside->addStretch();
  // The settings column spans both grid rows beside the label and the table, and column 1 takes
  // the spare width.
  editor_grid->addLayout(beside, 0, 1, 2, 1);
  editor_grid->setColumnStretch(1, 1);

  autorun_ = new QCheckBox(QStringLiteral("Автоматически запускать вместе с Windows"), content);
  autorun_->setObjectName(QStringLiteral("CheckBox2"));

  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(3, 1, 3, 0);
  layout->setSpacing(2);
  layout->addWidget(connection);
  layout->addWidget(editor);
  layout->addWidget(autorun_);
  layout->addStretch();

  // Wraps a mutation of Options: EditOptions applies it to the workstation, and RunGuarded runs
  // that with the workstation's operator. The inner lambda captures change by reference, which
  // holds because it runs before edit returns.
  auto edit = [this](auto change) { RunGuarded(ws_.op(), [&] { EditOptions(ws_, change); }); };
  // textEdited fires only when the user types, not on Refresh's setText, so a refresh is never
  // sent back as an edit.
  connect(server_, &QLineEdit::textEdited, this,
          [edit](const QString& t) { edit([&](Options& o) { o.server_name = t.toStdString(); }); });
  connect(login_, &QLineEdit::textEdited, this, [edit](const QString& t) {
    edit([&](Options& o) { o.server_login = t.toStdString(); });
  });
  connect(password_, &QLineEdit::textEdited, this, [edit](const QString& t) {
    edit([&](Options& o) { o.server_password = t.toStdString(); });
  });
  // activated, unlike currentIndexChanged, fires only on a user choice; the index (0 to 8) is
  // stored, not the hours.
  connect(time_shift_, &QComboBox::activated, this,
          [edit](int index) { edit([&](Options& o) { o.time_shift_index = index; }); });
  // clicked is not emitted by setChecked, so Refresh's setChecked calls write nothing back.
  connect(auto_save_, &QCheckBox::clicked, this,
          [edit](bool on) { edit([&](Options& o) { o.auto_save = on; }); });
  connect(autorun_, &QCheckBox::clicked, this,
          [edit](bool on) { edit([&](Options& o) { o.autorun = on; }); });
  // The day directory goes through EditDayDirectory instead of the generic edit.
  connect(day_dir_, &QLineEdit::textEdited, this, [this](const QString& t) {
    RunGuarded(ws_.op(), [&] { EditDayDirectory(ws_, t.toStdString()); });
  });
  connect(browse_, &QToolButton::clicked, this, &OptionsPage::BrowseDayDirectory);
}

void OptionsPage::BrowseDayDirectory() {
  // The chooser starts at the field's current text; an empty result leaves both the field and the
  // options unchanged.
  const QString dir = ChooseDirectory(this, QStringLiteral("Размещение данных"), day_dir_->text());
  if (dir.isEmpty()) return;
  // setText emits no textEdited, so the chosen directory is written to the options explicitly on
  // the next line.
  day_dir_->setText(dir);
  RunGuarded(ws_.op(), [&] { EditDayDirectory(ws_, dir.toStdString()); });
}

void OptionsPage::Refresh() {
  const Options& o = ws_.options;
  SetTextKeepingTyping(server_, o.server_name);
  SetTextKeepingTyping(login_, o.server_login);
  SetTextKeepingTyping(password_, o.server_password);
  // The field's text goes through WithTrailingSlash before it is compared, so a field that differs
  // from o.day_dir only by what that function adds keeps its text as typed.
  if (!day_dir_->hasFocus() && WithTrailingSlash(day_dir_->text().toStdString()) != o.day_dir)
    day_dir_->setText(QString::fromStdString(o.day_dir));
  // The index is set only when it differs, so an unchanged value is not rewritten.
  if (time_shift_->currentIndex() != o.time_shift_index)
    time_shift_->setCurrentIndex(o.time_shift_index);
  auto_save_->setChecked(o.auto_save);
  autorun_->setChecked(o.autorun);
  // The series table refreshes its own rows from the workstation.
  series_->Refresh();
}

}  // namespace trelvo::ui
