/*
 * Settings dialog for import. It builds a file block and a mail block and fills them from the
 * workstation's import settings and from the stored mail settings. The enabled state of widgets
 * follows the two import checkboxes and the ini choice, and each operator change sets changed_. On
 * OK, a changed dialog is turned into an ImportConfiguration by Shown and handed to the gateway
 * station. A StoppingError from that is shown to the operator, and the dialog closes either way.
 * "Проверить связь" asks the station directly, using the server, login and password as typed.
 */
#include "ui/import_config_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/operator.h"
#include "core/text_forms.h"
#include "core/workstation.h"
#include "gateway/gateway_station.h"

namespace trelvo::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Sets the object name and returns the widget with its own type, so creating, naming and assigning
// fit in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QSpinBox* ShiftField(QWidget* parent, const char* name) {
  auto* spin = Named(new QSpinBox(parent), name);
  // Shifts are whole hours from −10 to +10; QSpinBox clamps a stored value outside that range when
  // it is set.
  spin->setRange(-10, 10);
  return spin;
}

QToolButton* BrowseButton(QWidget* parent, const char* name) {
  auto* button = Named(new QToolButton(parent), name);
  button->setText(QStringLiteral("…"));
  return button;
}

// A stored check time that is missing or unreadable shows as 0:00.
QTime StoredTime(const std::string& text) {
  try {
    // Empty text is read as "00:00" instead of failing, and the seconds are taken from the parsed
    // value.
    const DateTime t = ParseTime(text.empty() ? "00:00" : text);
    return QTime(t.hour, t.minute, t.second);
  } catch (const ConversionError&) {
    return QTime(0, 0);
  }
}

}  // namespace

TImpConfig::TImpConfig(Workstation& ws, GatewayStation& station, QWidget* parent)
    : QDialog(parent), ws_(ws), station_(station) {
  setObjectName(QStringLiteral("ImpConfig"));
  setWindowTitle(QStringLiteral("Настройки импорта"));

  auto* files = Named(new QGroupBox(this), "FileBox");
  auto* mail = Named(new QGroupBox(this), "MailBox");
  BuildFileBlock(files);
  BuildMailBlock(mail);
  auto* ok = Named(new QPushButton(QStringLiteral("ОК"), this), "BitBtn1");
  auto* cancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "BitBtn2");
  // With neither button auto-default, Enter typed in a field presses neither of them.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  // OK goes through BitBtn1Click, which may apply the settings before accept; Cancel only rejects,
  // and nothing is written.
  connect(ok, &QPushButton::clicked, this, &TImpConfig::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(files);
  layout->addWidget(mail);
  layout->addLayout(buttons);

  // Opening: the settings in memory, then the mark cleared, then the mail fields
  // from the file, whose filling counts as a change as typing would.
  const ImportSettings& im = ws_.import_settings;
  file_import_->setChecked(im.file_check);
  mail_import_->setChecked(im.mail_check);
  file_del_->setChecked(im.file_del);
  mail_del_->setChecked(im.mail_del);
  from_ini_->setChecked(im.check);
  time_shift_->setValue(im.time_shift);
  mail_shift_->setValue(im.mail_time_shift);
  (im.period_check ? at_time_ : period_)->setChecked(true);
  path_->setText(Q(im.path));
  ini_->setText(Q(im.ini));
  xml_->setChecked(im.xml);
  excel_->setChecked(im.excel_check);
  // If neither file kind is stored, XML is checked, so the dialog never opens with both kinds off.
  if (!im.xml && !im.excel_check) xml_->setChecked(true);
  ApplyEnableRules();
  // Loading path_, ini_ and the spin boxes sends textChanged and valueChanged, which call
  // MarkChanged, so the mark is cleared only after they are set.
  changed_ = false;
  const MailSettings stored = ReadMailSettings(ws_.settings());
  // A mail field gets textChanged only when its text is not empty, and the time gets timeChanged
  // only when it is not 0:00. So opening leaves changed_ set exactly when the stored mail settings
  // have a value, and OK then writes the settings back.
  server_->setText(Q(stored.server));
  login_->setText(Q(stored.login));
  password_->setText(Q(stored.password));
  time_->setTime(StoredTime(stored.time));

  adjustSize();
  // Fixing the size to the laid-out hint keeps the dialog from being resized.
  setFixedSize(sizeHint());
}

// Puts the file controls on a two-column grid, with the fields in column 0 and their "…" buttons
// in column 1. Every control is connected to MarkChanged.
void TImpConfig::BuildFileBlock(QWidget* box) {
  file_import_ = Named(new QCheckBox(QStringLiteral("Импорт файлов"), box), "FileCheck");
  xml_ = Named(new QCheckBox(QStringLiteral("XML"), box), "XmlCheck");
  excel_ = Named(new QCheckBox(QStringLiteral("Excel"), box), "ExcelCheck");
  path_caption_ = new QLabel(QStringLiteral("Путь для отслеживания новых файлов:"), box);
  path_ = Named(new QLineEdit(box), "PathEdit");
  path_browse_ = BrowseButton(box, "PathButton");
  from_ini_ = Named(new QCheckBox(QStringLiteral("Извлекать путь из ini-файла:"), box), "IniCheck");
  ini_ = Named(new QLineEdit(box), "IniEdit");
  ini_browse_ = BrowseButton(box, "IniButton");
  time_shift_caption_ = new QLabel(QStringLiteral("Сместить при отправке на (в часах):"), box);
  time_shift_ = ShiftField(box, "TimeShift");
  file_del_ = Named(new QCheckBox(QStringLiteral("Удалять файлы после загрузки"), box), "FileDel");

  auto* grid = new QGridLayout(box);
  auto* kinds = new QHBoxLayout();
  kinds->addWidget(file_import_);
  kinds->addStretch();
  kinds->addWidget(xml_);
  kinds->addWidget(excel_);
  grid->addLayout(kinds, 0, 0, 1, 2);
  grid->addWidget(path_caption_, 1, 0, 1, 2);
  grid->addWidget(path_, 2, 0);
  grid->addWidget(path_browse_, 2, 1);
  grid->addWidget(from_ini_, 3, 0, 1, 2);
  grid->addWidget(ini_, 4, 0);
  grid->addWidget(ini_browse_, 4, 1);
  auto* shift = new QHBoxLayout();
  shift->addWidget(time_shift_caption_);
  shift->addWidget(time_shift_);
  shift->addStretch();
  grid->addLayout(shift, 5, 0, 1, 2);
  grid->addWidget(file_del_, 6, 0, 1, 2);
  path_->setMinimumWidth(300);

  // clicked is used, not toggled, because setChecked during loading does not emit it; only the
  // operator's clicks re-run the rules and mark a change.
  for (QCheckBox* box_ : {file_import_, from_ini_, file_del_}) {
    connect(box_, &QCheckBox::clicked, this, [this] {
      ApplyEnableRules();
      MarkChanged();
    });
  }
  // Each file kind's click goes through KeepOneFileKind, which never leaves both kinds unchecked.
  connect(xml_, &QCheckBox::clicked, this, [this] { KeepOneFileKind(xml_, excel_); });
  connect(excel_, &QCheckBox::clicked, this, [this] { KeepOneFileKind(excel_, xml_); });
  connect(path_, &QLineEdit::textChanged, this, &TImpConfig::MarkChanged);
  connect(ini_, &QLineEdit::textChanged, this, &TImpConfig::MarkChanged);
  // A shift changed alone is written too.
  connect(time_shift_, &QSpinBox::valueChanged, this, &TImpConfig::MarkChanged);
  // A chosen path goes in through setText, so its textChanged marks the change.
  connect(path_browse_, &QToolButton::clicked, this, &TImpConfig::ChooseDirectory);
  connect(ini_browse_, &QToolButton::clicked, this, &TImpConfig::ChooseIniFile);
}

// Lays out the mail block as captions in column 0 and fields in column 1. The two radio buttons
// share box as their parent, so Qt's auto-exclusivity keeps only one of them checked at a time.
void TImpConfig::BuildMailBlock(QWidget* box) {
  mail_import_ =
      Named(new QCheckBox(QStringLiteral("Импорт почтовых сообщений"), box), "MailCheck");
  server_caption_ = new QLabel(QStringLiteral("Почтовый сервер:"), box);
  server_ = Named(new QLineEdit(box), "ServerEdit");
  login_caption_ = new QLabel(QStringLiteral("Логин:"), box);
  login_ = Named(new QLineEdit(box), "LoginEdit");
  password_caption_ = new QLabel(QStringLiteral("Пароль:"), box);
  password_ = Named(new QLineEdit(box), "PasswordEdit");
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  test_ = Named(new QPushButton(QStringLiteral("Проверить связь"), box), "TestButton");
  test_->setAutoDefault(false);
  at_time_ =
      Named(new QRadioButton(QStringLiteral("Проверять в указанное время"), box), "AtTimeRadio");
  period_ =
      Named(new QRadioButton(QStringLiteral("Проверять с указанным периодом"), box), "PeriodRadio");
  time_ = Named(new QTimeEdit(box), "TimeEdit");
  time_->setDisplayFormat(QStringLiteral("H:mm:ss"));
  mail_shift_caption_ = new QLabel(QStringLiteral("Сместить при отправке на (в часах):"), box);
  mail_shift_ = ShiftField(box, "MailTimeShift");
  mail_del_ =
      Named(new QCheckBox(QStringLiteral("Удалять письма из почтового ящика"), box), "MailDel");

  auto* grid = new QGridLayout(box);
  grid->addWidget(mail_import_, 0, 0, 1, 2);
  grid->addWidget(server_caption_, 1, 0);
  grid->addWidget(server_, 1, 1);
  grid->addWidget(login_caption_, 2, 0);
  grid->addWidget(login_, 2, 1);
  grid->addWidget(password_caption_, 3, 0);
  grid->addWidget(password_, 3, 1);
  grid->addWidget(test_, 4, 1, Qt::AlignRight);
  grid->addWidget(at_time_, 5, 0, 1, 2);
  grid->addWidget(period_, 6, 0, 1, 2);
  grid->addWidget(time_, 7, 0);
  auto* shift = new QHBoxLayout();
  shift->addWidget(mail_shift_caption_);
  shift->addWidget(mail_shift_);
  shift->addStretch();
  grid->addLayout(shift, 8, 0, 1, 2);
  grid->addWidget(mail_del_, 9, 0, 1, 2);

  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{mail_import_, mail_del_, at_time_, period_}) {
    // The radios are connected here too, so switching between time and period counts as a change;
    // ApplyEnableRules itself reads only mail_import_ in this block.
    connect(button, &QAbstractButton::clicked, this, [this] {
      ApplyEnableRules();
      MarkChanged();
    });
  }
  for (QLineEdit* edit : {server_, login_, password_})
    connect(edit, &QLineEdit::textChanged, this, &TImpConfig::MarkChanged);
  connect(time_, &QTimeEdit::timeChanged, this, &TImpConfig::MarkChanged);
  connect(mail_shift_, &QSpinBox::valueChanged, this, &TImpConfig::MarkChanged);
  // The test runs on the field contents, so a server can be tried before it is saved.
  connect(test_, &QPushButton::clicked, this, &TImpConfig::TestClick);
}

// Enables the file controls only while file import is checked. Within them, either the ini field
// or the path field is enabled, depending on from_ini_. For example, file import on with from ini
// on enables ini_ and its button and disables path_ and its button. The whole mail block follows
// mail_import_ alone. The two import checkboxes themselves are never disabled.
void TImpConfig::ApplyEnableRules() {
  const bool files = file_import_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{xml_, excel_, path_caption_, from_ini_,
                                                    time_shift_caption_, time_shift_, file_del_})
    w->setEnabled(files);
  const bool from_ini = from_ini_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{ini_, ini_browse_})
    w->setEnabled(files && from_ini);
  for (QWidget* w : std::initializer_list<QWidget*>{path_, path_browse_})
    w->setEnabled(files && !from_ini);
  const bool mail = mail_import_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{
           server_caption_, server_, login_caption_, login_, password_caption_, password_, test_,
           at_time_, period_, time_, mail_shift_caption_, mail_shift_, mail_del_})
    w->setEnabled(mail);
}

// This runs after the click has already flipped unchecked. If that left both kinds off, the click
// is undone and nothing is marked: with only XML checked, clicking XML checks it again.
void TImpConfig::KeepOneFileKind(QCheckBox* unchecked, QCheckBox* other) {
  if (!unchecked->isChecked() && !other->isChecked()) {
    unchecked->setChecked(true);
    return;
  }
  MarkChanged();
}

void TImpConfig::MarkChanged() { changed_ = true; }

void TImpConfig::ChooseDirectory() {
  const QString dir = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Путь для отслеживания новых файлов"), path_->text());
  // A cancelled chooser returns an empty string, and the path is left as it was.
  if (!dir.isEmpty()) path_->setText(dir);
}

void TImpConfig::ChooseIniFile() {
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Ini-файл"), ini_->text(),
                                   QStringLiteral("Ini-файлы (*.ini);;Все файлы (*.*)"));
  // As with the path, a cancel leaves the ini field alone, and a chosen file marks the change
  // through textChanged.
  if (!file.isEmpty()) ini_->setText(file);
}

// Starts from the import settings in memory and overwrites every field the dialog shows. The check
// time is stored as a DateTime on 30.12.1899 that carries only the time of day.
ImportConfiguration TImpConfig::Shown() const {
  ImportConfiguration c{ws_.import_settings, {}};
  const QTime t = time_->time();
  c.mail = {S(server_->text()), S(login_->text()), S(password_->text()),
            FormatTime(DateTime{1899, 12, 30, t.hour(), t.minute(), t.second()})};
  c.import.excel_check = excel_->isChecked();
  c.import.xml = xml_->isChecked();
  c.import.time_shift = time_shift_->value();
  c.import.mail_time_shift = mail_shift_->value();
  c.import.check = from_ini_->isChecked();
  c.import.mail_del = mail_del_->isChecked();
  c.import.file_del = file_del_->isChecked();
  c.import.file_check = file_import_->isChecked();
  c.import.mail_check = mail_import_->isChecked();
  c.import.period_check = at_time_->isChecked();
  // Only the active source is taken from its field; the other keeps its value from memory, so
  // switching to ini does not erase the stored path.
  if (c.import.check) {
    c.import.ini = S(ini_->text());
  } else {
    c.import.path = S(path_->text());
  }
  return c;
}

void TImpConfig::BitBtn1Click() {
  // An unchanged dialog closes without handing anything to the station.
  if (changed_) {
    try {
      station_.ApplyImportSettings(Shown());
    } catch (const StoppingError& e) {
      // The error text goes through ErrorBoxText before the operator sees it, and the dialog is
      // still accepted.
      ws_.op().ShowError(ErrorBoxText(e.what()));
    }
  }
  accept();
}

void TImpConfig::TestClick() {
  // The wait cursor covers the call to TestMailServer, which returns only once it knows whether
  // the server answered.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool answered =
      station_.TestMailServer(S(server_->text()), S(login_->text()), S(password_->text()));
  QApplication::restoreOverrideCursor();
  // Either result is reported in a message box with a single OK button, as information or as an
  // error.
  if (answered) {
    ws_.op().ShowDialogMessage("Соединение прошло успешно", DialogType::kInformation,
                               DialogButtons::kOk);
  } else {
    ws_.op().ShowDialogMessage("Нет соединения!", DialogType::kError, DialogButtons::kOk);
  }
}

}  // namespace trelvo::ui
