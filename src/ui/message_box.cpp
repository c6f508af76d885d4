/*
 * Builds the program's Qt message boxes with Russian button labels and titles that follow the
 * dialog type and buttons kind. ShowDialogMessage builds a box with BuildDialogMessageBox, runs it
 * modally and turns Qt's result into a DialogButton. When Qt's result is none of Yes, No or
 * Cancel, it falls back to the answer the box's escape button gives. BuildErrorBox and
 * BuildPlainMessageBox make OK-only boxes captioned with kProgramTitle. Each builder hands the box
 * to the caller through a unique_ptr.
 */
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace trelvo::ui {
namespace {

// Maps each DialogType to a Qt standard icon; NoIcon is reached only for a value outside the four
// cases.
QMessageBox::Icon IconOf(DialogType type) {
  switch (type) {
    case DialogType::kWarning: return QMessageBox::Warning;
    case DialogType::kError: return QMessageBox::Critical;
    case DialogType::kInformation: return QMessageBox::Information;
    case DialogType::kConfirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The titles that a Russian system gives each type of message.
QString TitleOf(DialogType type, DialogButtons buttons) {
  // Any box with more than an OK button takes the confirmation title whatever its type, so a
  // kError asked as kYesNo is titled "Подтверждение", not "Ошибка".
  if (buttons != DialogButtons::kOk) return QStringLiteral("Подтверждение");
  switch (type) {
    case DialogType::kError: return QStringLiteral("Ошибка");
    case DialogType::kInformation: return QStringLiteral("Редактор ДГ");
    case DialogType::kWarning: return QStringLiteral("Предупреждение");
    case DialogType::kConfirmation: return QStringLiteral("Подтверждение");
  }
  return kProgramTitle;
}

}  // namespace

std::unique_ptr<QMessageBox> BuildDialogMessageBox(QWidget* parent, const QString& text,
                                                   DialogType type, DialogButtons buttons) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(IconOf(type));
  box->setWindowTitle(TitleOf(type, buttons));
  box->setText(text);
  switch (buttons) {
    case DialogButtons::kOk: box->setStandardButtons(QMessageBox::Ok); break;
    case DialogButtons::kYesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Esc, or closing the box, answers No here and Cancel in the three-button kind.
      box->setEscapeButton(QMessageBox::No);
      break;
    case DialogButtons::kYesNoCancel:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // button() gives null for a button the box lacks, so only the two Yes kinds get here; Yes
  // becomes the default, so Enter answers Yes.
  if (auto* yes = box->button(QMessageBox::Yes)) {
    yes->setText(QStringLiteral("Да"));
    box->setDefaultButton(QMessageBox::Yes);
  }
  if (auto* no = box->button(QMessageBox::No)) no->setText(QStringLiteral("Нет"));
  if (auto* cancel = box->button(QMessageBox::Cancel)) cancel->setText(QStringLiteral("Отмена"));
  return box;
}

DialogButton ShowDialogMessage(QWidget* parent, const QString& text, DialogType type,
                               DialogButtons buttons) {
  auto box = BuildDialogMessageBox(parent, text, type, buttons);
  // exec blocks until the box closes and returns the standard button code; an OK box returns Ok,
  // which falls through to the kOk answer below.
  switch (box->exec()) {
    case QMessageBox::Yes: return DialogButton::kYes;
    case QMessageBox::No: return DialogButton::kNo;
    case QMessageBox::Cancel: return DialogButton::kCancel;
    default: break;
  }
  // A box closed by its title bar answers as its escape button would.
  if (buttons == DialogButtons::kYesNoCancel) return DialogButton::kCancel;
  if (buttons == DialogButtons::kYesNo) return DialogButton::kNo;
  return DialogButton::kOk;
}

std::unique_ptr<QMessageBox> BuildErrorBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, kProgramTitle, text,
                                           QMessageBox::Ok, parent);
  return box;
}

std::unique_ptr<QMessageBox> BuildPlainMessageBox(QWidget* parent, const QString& text) {
  return std::make_unique<QMessageBox>(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok,
                                       parent);
}

}  // namespace trelvo::ui
