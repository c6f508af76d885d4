#pragma once

#include <QFont>
#include <QStringList>

namespace trelvo::ui {

// The interface font: Tahoma 8 pt where it is installed, otherwise the
// system's sans font (DejaVu Sans on Debian) at the same size.
QString InterfaceFontFamily(const QStringList& installed, const QString& system_family);
QFont InterfaceFont();

}  // namespace trelvo::ui
