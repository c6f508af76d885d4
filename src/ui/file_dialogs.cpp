/*
 * Builds the program's Qt file dialogs over a proxy that rewrites the file list's modification
 * column in the program's date form. The two choosers set open-file or directory mode on such a
 * dialog, run it modally and return the first selected path. An empty string means the dialog was
 * cancelled.
 */
#include "ui/file_dialogs.h"

#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace trelvo::ui {
namespace {

// QFileSystemModel's columns are name, size, type and date modified, so the date is at index 3.
constexpr int kModifiedColumn = 3;  // the file system model's "Дата изменения"

// Passes the file system model through, with the modification dates written
// as the program writes dates and times.
class RussianDatesModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QDateTime modified = files->lastModified(mapToSource(index));
        // The form "dd.MM.yyyy H:mm" gives "15.03.2007 9:05". An invalid date falls through to the
        // source model's own text.
        if (modified.isValid()) return modified.toString(QStringLiteral("dd.MM.yyyy H:mm"));
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* parent, const QString& caption,
                                             const QString& directory, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(parent, caption, directory, filter);
  // The proxy has the dialog as its parent, so it is deleted with the dialog.
  dialog->setProxyModel(new RussianDatesModel(dialog.get()));
  return dialog;
}

QString ChooseExistingFile(QWidget* parent, const QString& caption, const QString& filter) {
  auto dialog = BuildFileDialog(parent, caption, QString(), filter);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A dialog that is accepted with no selection counts as cancelled.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().front();
}

QString ChooseDirectory(QWidget* parent, const QString& caption, const QString& directory) {
  auto dialog = BuildFileDialog(parent, caption, directory, QString());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().front();
}

}  // namespace trelvo::ui
