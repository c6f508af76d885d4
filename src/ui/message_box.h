#pragma once

#include <QString>
#include <memory>

#include "core/operator.h"

class QMessageBox;
class QWidget;

namespace trelvo::ui {

// The window title, also the caption of the error box and of plain messages.
inline const QString kProgramTitle = QStringLiteral("Редактор диспетчерских графиков");

// The program's message box: the icon of the type, Russian "Да"/"Нет"/"Отмена"
// whatever the system language, and the title of the type and buttons kind.
std::unique_ptr<QMessageBox> BuildDialogMessageBox(QWidget* parent, const QString& text,
                                                   DialogType type, DialogButtons buttons);
// Shows it modally, centred on the parent, and returns the button pressed.
DialogButton ShowDialogMessage(QWidget* parent, const QString& text, DialogType type,
                               DialogButtons buttons);

// The program's error box for a stopping error: stop icon, OK, the program's title.
std::unique_ptr<QMessageBox> BuildErrorBox(QWidget* parent, const QString& text);
// A plain message with an OK button.
std::unique_ptr<QMessageBox> BuildPlainMessageBox(QWidget* parent, const QString& text);

}  // namespace trelvo::ui
