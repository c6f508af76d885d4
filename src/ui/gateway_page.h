#pragma once

#include <QWidget>
#include <array>

#include "core/text_forms.h"

class QLabel;
class QPushButton;
class QSplitter;

namespace trelvo {
class GatewayStatus;
class Workstation;
}  // namespace trelvo

namespace trelvo::ui {

class JournalView;

// The gateway page "Шлюз": the gateway's status (the last file and letter, the
// next mail check, the errors since the start), the journal panes "  Импорт"
// and "  Передача в ОИК" side by side with a movable splitter, and the buttons
// "Старт", "Открыть…", "Адреса ТИТ" and "Свойства".
class GatewayPage : public QWidget {
  Q_OBJECT

 public:
  GatewayPage(Workstation& ws, QWidget* parent);

  JournalView* mem_in() const { return mem_in_; }
  JournalView* mem_out() const { return mem_out_; }
  QPushButton* start_button() const { return start_; }
  QPushButton* open_button() const { return open_; }
  QPushButton* addresses_button() const { return addresses_; }
  QPushButton* properties_button() const { return properties_; }

  // "Старт" while stopped, "Стоп" while running; disabled while a new file is checked.
  void ShowGatewayState(bool running, bool button_enabled);
  // The status as it is now, shown from the first call on; now tells what today is.
  void ShowStatus(const GatewayStatus& status, const DateTime& now);
  // The status lines in the order shown: file, letter, mail check, errors.
  QStringList StatusTexts() const;

  // Width of the import pane ([WindowProperties] Panel6).
  int ImportPaneWidth() const;
  void SetImportPaneWidth(int width);

 private:
  QSplitter* splitter_;
  int import_pane_width_ = 188;
  JournalView* mem_in_;
  JournalView* mem_out_;
  QPushButton* start_;
  QPushButton* open_;
  QPushButton* addresses_;
  QPushButton* properties_;
  QWidget* status_box_;
  std::array<QLabel*, 4> status_;
};

}  // namespace trelvo::ui
