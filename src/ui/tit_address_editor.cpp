/*
 * Edits a working copy of the TIT address table, read from the settings' ini when the dialog is
 * built, and writes it back only on "ОК". The list on the left holds each entry's XML name; the
 * nine line edits show the selected entry. A selection change first commits the shown fields into
 * the copy, then shows the newly selected entry. "+" and "—" add and remove entries in the copy,
 * and "ОК" commits the shown entry before writing the whole table. loading_ keeps the row changes
 * that FillList itself causes from committing or showing anything.
 */
#include "ui/tit_address_editor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/window_rules/guarded_action.h"
#include "core/workstation.h"

namespace trelvo::ui {
namespace {

// Indexed by field number, so the order here must match the field order of TableAddrEntry.
const char* const kCaptions[TableAddrEntry::kFieldCount] = {
    "Наименование в XML:",     "Номер в макете 12355:",  "ППБР ...................",
    "ППБР min .............",  "ППБР max ............",  "ПБР ......................",
    "ПБР min ...............", "ПБР max ..............", "УДГ .....................",
};

}  // namespace

TForm3::TForm3(Workstation& ws, QWidget* parent)
    : QDialog(parent),
      ws_(ws),
      copy_(TitAddressTable(ws.settings().ini()).ReadAll(/*one_without_count=*/true)) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Адреса ТИТ для импорта"));
  setMinimumSize(385, 387);

  auto* objects = new QGroupBox(QStringLiteral("Объекты"), this);
  list_ = new QListWidget(objects);
  list_->setObjectName(QStringLiteral("LB"));
  auto* objects_layout = new QVBoxLayout(objects);
  objects_layout->addWidget(list_);

  auto* binding = new QGroupBox(QStringLiteral("Привязка"), this);
  auto* form = new QFormLayout(binding);
  for (int i = 0; i < TableAddrEntry::kFieldCount; ++i) {
    fields_[i] = new QLineEdit(binding);
    // ";" separates the fields where the table is stored: it cannot be part of one.
    fields_[i]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), fields_[i]));
    fields_[i]->setObjectName(QStringLiteral("Edit%1").arg(i));
    // Fields from kPpbrAddress on are narrow and share a row with their caption; the earlier ones
    // get their caption on a row of its own above a full-width field.
    if (i >= TableAddrEntry::kPpbrAddress) fields_[i]->setMaximumWidth(90);
    if (i < TableAddrEntry::kPpbrAddress) {
      form->addRow(new QLabel(QString::fromUtf8(kCaptions[i]), binding));
      form->addRow(fields_[i]);
    } else {
      form->addRow(QString::fromUtf8(kCaptions[i]), fields_[i]);
    }
  }

  auto* add = new QToolButton(this);
  add->setObjectName(QStringLiteral("SpeedButton1"));
  add->setText(QStringLiteral("+"));
  auto* remove = new QToolButton(this);
  remove->setObjectName(QStringLiteral("SpeedButton2"));
  remove->setText(QStringLiteral("—"));
  auto* ok = new QPushButton(QStringLiteral("ОК"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  // With no auto-default button, Enter in a line edit finishes editing instead of clicking "ОК" or
  // "Отмена".
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);

  auto* panes = new QHBoxLayout();
  panes->addWidget(objects, 1);
  panes->addWidget(binding, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);

  FillList();
  // With no object yet the fields have nothing to belong to: "+" makes the first.
  for (QLineEdit* field : fields_) field->setEnabled(false);
  // ShowObject enables the fields, so they stay disabled only while the table is empty.
  if (!copy_.entries().empty()) ShowObject(0);

  // LBClick commits the entry shown, then shows the row selected.
  connect(list_, &QListWidget::currentRowChanged, this, &TForm3::LBClick);
  // Leaving the name field, or Enter in it, shows the edited name in the list at once.
  connect(fields_[TableAddrEntry::kXmlName], &QLineEdit::editingFinished, this,
          [this] { LBClick(list_->currentRow()); });
  connect(add, &QToolButton::clicked, this, &TForm3::SpeedButton1Click);
  connect(remove, &QToolButton::clicked, this, &TForm3::SpeedButton2Click);
  connect(ok, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// clear() reports row -1 and setCurrentRow reports the restored row; loading_ makes LBClick ignore
// both while the list is rebuilt.
void TForm3::FillList() {
  loading_ = true;
  list_->clear();
  for (const auto& entry : copy_.entries()) list_->addItem(QString::fromStdString(entry.XmlName()));
  // An empty table leaves the list with no current row.
  if (!copy_.entries().empty()) list_->setCurrentRow(copy_.current_index());
  loading_ = false;
}

// A fresh entry, field i taken from fields_[i]; nothing is read from the copy.
TableAddrEntry TForm3::ShownFields() const {
  TableAddrEntry entry;
  for (int i = 0; i < TableAddrEntry::kFieldCount; ++i)
    entry.fields[i] = fields_[i]->text().toStdString();
  return entry;
}

void TForm3::SaveChange() {
  const int index = copy_.current_index();
  // With no valid current entry, as in an empty table, the disabled fields are never committed.
  if (index < 0 || index >= static_cast<int>(copy_.entries().size())) return;
  copy_.Commit(ShownFields());
  // The list text comes from the entry as committed, not straight from the line edit.
  if (QListWidgetItem* item = list_->item(index))
    item->setText(QString::fromStdString(copy_.entries()[index].XmlName()));
}

void TForm3::ShowObject(int index) {
  const TableAddrEntry& entry = copy_.Show(index);
  for (int i = 0; i < TableAddrEntry::kFieldCount; ++i) {
    fields_[i]->setText(QString::fromStdString(entry.fields[i]));
    fields_[i]->setEnabled(true);
  }
}

// Saving before showing matters: showing first would overwrite the edits with the new entry's
// values before they were committed.
void TForm3::LBClick(int row) {
  if (loading_ || row < 0) return;
  SaveChange();
  ShowObject(row);
}

void TForm3::SpeedButton1Click() {
  // The item is added before setCurrentRow so that the row exists; the selection change then goes
  // through LBClick, which shows the new entry and enables its fields.
  const int index = copy_.Add();
  list_->addItem(QString::fromStdString(copy_.entries()[index].XmlName()));
  list_->setCurrentRow(index);
  fields_[TableAddrEntry::kXmlName]->setFocus();
}

void TForm3::SpeedButton2Click() {
  // The removed object's fields are dropped, not committed into its neighbour.
  if (!copy_.RemoveCurrent()) return;
  // The list is rebuilt from the copy, and the first entry is shown.
  FillList();
  ShowObject(0);
}

void TForm3::BitBtn1Click() {
  // The shown entry is committed first, so edits not yet committed by a selection change are part
  // of the table written; RunGuarded's result tells whether the write went through.
  const bool written = RunGuarded(ws_.op(), [this] {
    SaveChange();
    TitAddressTable(ws_.settings().ini()).WriteTableAddr(copy_.entries());
  });
  // A table that could not be written keeps the dialog open with every edit.
  if (written) accept();
}

}  // namespace trelvo::ui
