#include "ui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

namespace trelvo::ui {
namespace {

struct Text {
  const char* context;
  const char* source;
  const char* russian;
};

constexpr Text kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "Папка"},
    {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "Alias", "Ссылка"},
    {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
    {"QAbstractFileIconProvider", "Unknown", "Неизвестно"},
};

}  // namespace

QString MissingQtTexts::translate(const char* context, const char* source_text, const char*,
                                  int) const {
  if (!context || !source_text) return {};
  for (const Text& t : kMissing) {
    if (std::strcmp(context, t.context) == 0 && std::strcmp(source_text, t.source) == 0)
      return QString::fromUtf8(t.russian);
  }
  return {};
}

void InstallRussianQtTexts() {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Owned by the application: they live as long as it does.
  auto* qt_texts = new QTranslator(QCoreApplication::instance());
  if (qt_texts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt_texts);
  // Installed last, it is asked first; what it does not know goes on to Qt's.
  QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
}

}  // namespace trelvo::ui
