#pragma once

#include <QTranslator>

namespace trelvo::ui {

// Russian texts for the few strings of Qt's own dialogs that Qt's Russian
// translation leaves out (the file types of the file dialog: "Folder", "Drive" …).
class MissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override;
};

// Russian texts in Qt's own dialogs and calendar, whatever the system language:
// Qt's translation and the missing strings above, installed in the application.
void InstallRussianQtTexts();

}  // namespace trelvo::ui
