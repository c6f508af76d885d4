#pragma once

#include <QFileDialog>
#include <memory>

namespace trelvo::ui {

// The program's file dialogs. Where the desktop offers no dialog of its own,
// Qt's dialog shows the dates of files in the program's Russian form
// ("15.03.2007 9:05"), not in the form of the system's locale.
std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* parent, const QString& caption,
                                             const QString& directory, const QString& filter);

// An existing file to open; empty when the operator cancelled.
QString ChooseExistingFile(QWidget* parent, const QString& caption, const QString& filter);
// An existing directory; empty when the operator cancelled.
QString ChooseDirectory(QWidget* parent, const QString& caption, const QString& directory);

}  // namespace trelvo::ui
