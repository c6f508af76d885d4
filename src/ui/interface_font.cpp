/*
 * Builds the 8 pt interface font from the first installed of Tahoma and DejaVu Sans, or else from
 * the system's general family.
 */
#include "ui/interface_font.h"

#include <QFontDatabase>

namespace trelvo::ui {

QString InterfaceFontFamily(const QStringList& installed, const QString& system_family) {
  for (const char* family : {"Tahoma", "DejaVu Sans"}) {
    // Case is ignored when matching, but the returned name keeps this list's spelling.
    if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive))
      return QString::fromLatin1(family);
  }
  return system_family;
}

QFont InterfaceFont() {
  const QString system_family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return QFont(InterfaceFontFamily(QFontDatabase::families(), system_family), 8);
}

}  // namespace trelvo::ui
