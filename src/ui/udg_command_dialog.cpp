/*
 * Builds the UDG command dialog and fills its defaults from the clock and from the "UDG" Cmd and
 * Val settings. On "Выполнить" it checks the range and the operator name with CheckUdgCommand,
 * then copies them into input_ and accepts. The four range fields are kept consistent by coupling
 * rules (BeginDateChanged, EndDateChanged, TimeFieldLeft) run through Couple. Couple reads all
 * four fields, lets the rule adjust them and writes them back. Date changes fire the rules through
 * dateChanged, and time fields fire them on focus loss through the event filter.
 */
#include "ui/udg_command_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/workstation.h"
#include "oik/operator_list.h"

namespace trelvo::ui {
namespace {

// The time of day is dropped here; FromQDate sets 0:00:00 because the time lives in the separate
// "hh:mm" text field.
QDate ToQDate(const DateTime& d) { return QDate(d.year, d.month, d.day); }
DateTime FromQDate(const QDate& d) { return {d.year(), d.month(), d.day(), 0, 0, 0}; }

QDateEdit* DateField(const char* name, QWidget* parent) {
  auto* field = new QDateEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  field->setCalendarPopup(true);
  return field;
}

// "hh:mm": two digits, a colon, two digits; any digits may be typed.
QLineEdit* TimeField(const char* name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  // The blanks show as "_"; values such as "25:70" pass the mask and are left to the checks on
  // "Выполнить".
  field->setInputMask(QStringLiteral("99:99;_"));
  field->setMaximumWidth(60);
  return field;
}

std::string Text(const QLineEdit* field) { return field->text().toStdString(); }

}  // namespace

TForm2::TForm2(Workstation& ws, std::optional<DateTime> latest_begin, QWidget* parent)
    : QDialog(parent), ws_(ws), latest_begin_(latest_begin) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("График УДГ"));

  auto* kind_box = new QGroupBox(QStringLiteral("Вид команды"), this);
  kind_box->setObjectName(QStringLiteral("RadioGroup1"));
  kinds_ = new QButtonGroup(this);
  auto* kind_layout = new QVBoxLayout(kind_box);
  // Each button's id is its kind number, so checkedId() can be cast to UdgCommandKind and
  // button(kind) finds the stored kind.
  for (int k = 0; k < kUdgCommandKindCount; ++k) {
    auto* item = new QRadioButton(QString::fromStdString(*UdgCommandKindName(k)), kind_box);
    item->setObjectName(QStringLiteral("Kind%1").arg(k));
    kinds_->addButton(item, k);
    kind_layout->addWidget(item);
  }

  value_label_ = new QLabel(QStringLiteral("Значение:"), this);
  value_label_->setObjectName(QStringLiteral("Label1"));
  value_ = new QLineEdit(this);
  value_->setObjectName(QStringLiteral("Edit1"));
  value_->setAlignment(Qt::AlignRight);
  // Digits, the decimal comma and the minus; the control keys pass anyway.
  value_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), value_));
  auto* value_row = new QHBoxLayout();
  value_row->addWidget(value_label_);
  value_row->addWidget(value_, 1);

  auto* range_box = new QGroupBox(QStringLiteral("Диапазон перехода"), this);
  begin_date_ = DateField("DateTimePicker1", range_box);
  begin_time_ = TimeField("MaskEdit1", range_box);
  end_date_ = DateField("DateTimePicker2", range_box);
  end_time_ = TimeField("MaskEdit2", range_box);
  auto* range = new QGridLayout(range_box);
  range->addWidget(new QLabel(QStringLiteral("От:"), range_box), 0, 0);
  range->addWidget(begin_date_, 0, 1);
  range->addWidget(begin_time_, 0, 2);
  range->addWidget(new QLabel(QStringLiteral("До:"), range_box), 1, 0);
  range->addWidget(end_date_, 1, 1);
  range->addWidget(end_time_, 1, 2);

  name_ = new QComboBox(this);
  name_->setObjectName(QStringLiteral("ComboBox1"));
  name_->setEditable(true);
  // Names typed in are not added to the list.
  name_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& name : LoadOperatorList(ws_.settings()))
    name_->addItem(QString::fromStdString(name));
  // No name is preselected: the operator has to type or pick one.
  name_->setCurrentIndex(-1);
  name_->setEditText(QString());
  // ";" separates the fields of the history line: a name cannot hold one.
  name_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), name_));
  // An unfiltered popup completion offers the whole operator list, not only the matching names.
  auto* completer = new QCompleter(name_->model(), name_);
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  name_->setCompleter(completer);
  auto* name_row = new QHBoxLayout();
  name_row->addWidget(new QLabel(QStringLiteral("ФИО"), this));
  name_row->addWidget(name_, 1);

  auto* run = new QPushButton(QStringLiteral("Выполнить"), this);
  run->setObjectName(QStringLiteral("BitBtn1"));
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  // Without auto-default buttons, Enter in a field does not run or cancel the dialog.
  run->setAutoDefault(false);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(run);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(kind_box);
  layout->addLayout(value_row);
  layout->addWidget(range_box);
  layout->addLayout(name_row);
  layout->addLayout(buttons);

  // The defaults: today at the current time, the kind and value of the last command.
  const DateTime now = ws_.clock().Now();
  const QString time = QString::fromStdString(FormatTimeField(now));
  begin_time_->setText(time);
  end_time_->setText(time);
  end_date_->setDate(ToQDate(now));
  begin_date_->setDate(ToQDate(now));
  // Read within 0..kUdgCommandKindCount-1, the ids of the radio buttons, with 0 as the default.
  const int kind =
      ws_.settings().ReadIntegerTextInRange("UDG", "Cmd", 0, 0, kUdgCommandKindCount - 1);
  kinds_->button(kind)->setChecked(true);
  // Called directly because setChecked does not emit idClicked, which comes only from user clicks.
  KindChosen(kind);
  value_->setText(QString::fromStdString(ws_.settings().ReadText("UDG", "Val", "0")));

  connect(kinds_, &QButtonGroup::idClicked, this, &TForm2::KindChosen);
  connect(begin_date_, &QDateEdit::dateChanged, this, [this] { Couple(&BeginDateChanged); });
  connect(end_date_, &QDateEdit::dateChanged, this, [this] { Couple(&EndDateChanged); });
  begin_time_->installEventFilter(this);
  end_time_->installEventFilter(this);
  // The list drops down while a name is typed, unless there is none to offer.
  connect(name_->lineEdit(), &QLineEdit::textEdited, this, [this, completer] {
    if (name_->count() > 0) completer->complete();
  });
  connect(run, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  // Focus leaving either time field applies TimeFieldLeft; the event still goes on to the base
  // class.
  if (event->type() == QEvent::FocusOut && (watched == begin_time_ || watched == end_time_))
    Couple(&TimeFieldLeft);
  return QDialog::eventFilter(watched, event);
}

void TForm2::KindChosen(int kind) {
  // Only kFollowSchedule takes no value; every other kind enables the value field.
  const bool with_value = kind != static_cast<int>(UdgCommandKind::kFollowSchedule);
  value_->setEnabled(with_value);
  value_label_->setEnabled(with_value);  // a disabled label is drawn grey
}

UdgRangeFields TForm2::ShownRange() const {
  return {FromQDate(begin_date_->date()), Text(begin_time_), FromQDate(end_date_->date()),
          Text(end_time_)};
}

void TForm2::ShowRange(const UdgRangeFields& f) {
  begin_date_->setDate(ToQDate(f.begin_date));
  begin_time_->setText(QString::fromStdString(f.begin_time));
  end_date_->setDate(ToQDate(f.end_date));
  end_time_->setText(QString::fromStdString(f.end_time));
}

void TForm2::Couple(void (*rule)(UdgRangeFields&)) {
  // ShowRange sets the dates, and their dateChanged would otherwise call Couple again from inside
  // the rule.
  if (coupling_) return;  // a field moved by a rule does not start another one
  coupling_ = true;
  UdgRangeFields fields = ShownRange();
  rule(fields);
  ShowRange(fields);
  coupling_ = false;
}

void TForm2::BitBtn1Click() {
  // Enter in a time field reaches here without the field being left.
  Couple(&TimeFieldLeft);
  const UdgRangeFields range = ShownRange();
  const std::string name = name_->currentText().toStdString();
  try {
    // CheckUdgCommand returns the text of a broken rule, shown while the dialog stays open; a time
    // text that does not convert throws ConversionError, reported as a stopping error, and the
    // dialog also stays open.
    if (const auto broken = CheckUdgCommand(range, name, ws_.clock().Now(), latest_begin_)) {
      ws_.op().ShowMessage(*broken);
      return;
    }
  } catch (const ConversionError& error) {
    ReportStoppingError(ws_.op(), error.what());
    return;
  }
  input_.kind = static_cast<UdgCommandKind>(kinds_->checkedId());
  input_.value_text = Text(value_);
  // The begin and end texts are the formatted date, a space and the time field as typed.
  input_.begin_text = FormatDate(range.begin_date) + " " + range.begin_time;
  input_.end_text = FormatDate(range.end_date) + " " + range.end_time;
  input_.operator_name = name;
  accept();
}

}  // namespace trelvo::ui
