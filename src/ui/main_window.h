#pragma once

#include <QMainWindow>
#include <functional>

#include "core/schedule/schedule_kind.h"
#include "oik/create_udg_command.h"
#include "oik/oik_day_comparison.h"
#include "ui/qt_operator.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace trelvo {
class GatewayStatus;
class Workstation;
}  // namespace trelvo

namespace trelvo::ui {

class GatewayPage;
class OptionsPage;
class SchedulePage;
class TrayIcon;
class UdgPage;

// The actions that other parts of the program give the window; a button whose
// action is not given does nothing.
struct TForm1Actions {
  std::function<void()> send_to_oik;      // "Отправить в ОИК"
  std::function<void()> toggle_gateway;   // "Старт", tray "Шлюз", start-up with AutoUpdate
  std::function<void()> open_xml;         // "Открыть…"
  std::function<void()> import_settings;  // "Свойства"
  // "Создать команду…": given the rows of the history shown and the dialog;
  // true when the history file was written to.
  std::function<bool(const std::vector<CommandHistoryRow>&, const UdgCommandDialog&)>
      create_udg_command;
  // "Что в ОИК" of a schedule page.
  std::function<std::vector<SeriesComparison>(ScheduleKind)> read_oik_day;
};

// The main window "Редактор диспетчерских графиков": five pages (PBR, PPBR,
// UDG, Options, TabSheet1), the buttons "Сохранить", "Отправить в ОИК" and
// "Выход", the status bar with its progress bar, and the tray icon. It shows
// the workstation's state and calls its operations; errors escaping an action
// go to the error box and the window stays usable.
class TForm1 : public QMainWindow, public OperatorView {
  Q_OBJECT

 public:
  TForm1(Workstation& ws, QtOperator& op, QWidget* parent = nullptr);
  ~TForm1() override;

  void SetActions(TForm1Actions actions) { actions_ = std::move(actions); }
  // The gateway page and the tray's tooltip follow the status from now on; it
  // must outlive the window.
  void AttachGatewayStatus(GatewayStatus& status);

  // Start-up: settings read, days loaded, page and sizes restored, page rules
  // applied; the gateway is started again when it ran at the last exit.
  void StartUp();

  // The page rules: "Отправить в ОИК" on the schedule pages only, and every
  // editing page disabled while the gateway runs.
  void ApplyPageRules();
  void HideToTray();
  void ToggleMainWindow();

  SchedulePage* schedule_page(ScheduleKind kind) const;
  GatewayPage* gateway_page() const { return gateway_page_; }
  UdgPage* udg_page() const { return udg_page_; }
  TrayIcon* tray() const { return tray_; }

  // OperatorView
  void ShowStatusText(const std::string& text) override;
  void ShowProgress(int position) override;
  void RefreshFromState() override;
  void FocusControl(FocusTarget target) override;
  QWidget* DialogParent() override { return this; }

 public slots:
  void BitBtn1Click();   // "Сохранить"
  void BitBtn2Click();   // "Отправить в ОИК"
  void BitBtn5Click();   // "Создать команду…"
  void BitBtn7Click();   // "Открыть…"
  void BitBtn8Click();   // "Адреса ТИТ"
  void BitBtn10Click();  // "Свойства"
  void ImBtnClick();     // "Старт"

 signals:
  // The window has closed for good; the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildStatusBar();
  void PageShown(int index);
  void RunAction(const std::function<void()>& action);
  // The window state that SaveWindowProperties writes, taken from the widgets.
  void TakeWindowState();
  void SaveWindowPropertiesOnce();
  void ShowGatewayStatus();

  Workstation& ws_;
  QtOperator& op_;
  TForm1Actions actions_;
  QTabWidget* pages_;
  SchedulePage* pbr_page_;
  SchedulePage* ppbr_page_;
  UdgPage* udg_page_;
  OptionsPage* options_page_;
  GatewayPage* gateway_page_;
  QPushButton* save_;
  QPushButton* send_;
  QPushButton* exit_;
  QLabel* status_text_;
  QProgressBar* progress_;
  TrayIcon* tray_;
  bool hide_at_first_activation_ = false;
  GatewayStatus* gateway_status_ = nullptr;
  int gateway_status_subscription_ = 0;
};

}  // namespace trelvo::ui
