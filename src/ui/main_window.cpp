/*
 * Builds the main window's five tab pages, button row, status bar and tray icon, and connects the
 * buttons, tray requests and journal updates to the workstation and the given actions. Clicks go
 * through RunAction, which skips an empty action and otherwise runs it under RunGuarded with the
 * workstation's operator. The page rules are reapplied when the shown page changes and after the
 * gateway is toggled, so the send button and the editing pages follow both. Actions must be set
 * before StartUp, or the gateway is not restarted there.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/startup_shutdown.h"
#include "core/window_rules/guarded_action.h"
#include "core/window_rules/page_rules.h"
#include "core/workstation.h"
#include "gateway/gateway_control.h"
#include "gateway/gateway_status.h"
#include "ui/gateway_page.h"
#include "ui/journal_view.h"
#include "ui/message_box.h"
#include "ui/options_page.h"
#include "ui/schedule_page.h"
#include "ui/tit_address_editor.h"
#include "ui/tray_icon.h"
#include "ui/udg_command_dialog.h"
#include "ui/udg_page.h"

namespace trelvo::ui {
namespace {

// Tab order: tab index i stands for kPages[i], which PageShown relies on, and StartUp and
// FocusControl cast a Page straight to a tab index, so the enum's values must follow this order.
constexpr Page kPages[] = {Page::kPbr, Page::kPpbr, Page::kUdg, Page::kOptions, Page::kGateway};

// Gives the button an object name, so it can be found by name.
QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

TForm1::TForm1(Workstation& ws, QtOperator& op, QWidget* parent)
    : QMainWindow(parent), ws_(ws), op_(op) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kProgramTitle);
  // With CustomizeWindowHint, only the listed hints show, so the title bar has its system menu,
  // minimise and close buttons but no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(WindowState::kMinWidth, WindowState::kMinHeight);
  setWindowIcon(TrayIcon::Image(false));
  // The operator reports to this window from here on; the destructor clears the view again.
  op_.SetView(this);

  auto* central = new QWidget(this);
  pages_ = new QTabWidget(central);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pbr_page_ = new SchedulePage(ws, ScheduleKind::kPbr, pages_);
  ppbr_page_ = new SchedulePage(ws, ScheduleKind::kPpbr, pages_);
  udg_page_ = new UdgPage(pages_);
  options_page_ = new OptionsPage(ws, pages_);
  gateway_page_ = new GatewayPage(ws, pages_);
  // The spaces around the short captions widen their tabs.
  const std::pair<QWidget*, QString> tabs[] = {{pbr_page_, QStringLiteral("  ПБР  ")},
                                               {ppbr_page_, QStringLiteral("  ППБР  ")},
                                               {udg_page_, QStringLiteral("  УДГ  ")},
                                               {options_page_, QStringLiteral("Настройки")},
                                               {gateway_page_, QStringLiteral("  Шлюз  ")}};
  for (size_t i = 0; i < std::size(tabs); ++i) {
    // Each page is named by PageName for the Page at the same index, pairing tabs[i] with
    // kPages[i].
    tabs[i].first->setObjectName(QString::fromLatin1(PageName(kPages[i])));
    pages_->addTab(tabs[i].first, tabs[i].second);
  }

  save_ = NamedButton("BitBtn1", QStringLiteral("Сохранить"), central);
  send_ = NamedButton("BitBtn2", QStringLiteral("Отправить в ОИК"), central);
  exit_ = NamedButton("BitBtn3", QStringLiteral("Выход"), central);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(save_);
  buttons->addWidget(send_);
  buttons->addStretch();
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(3, 3, 3, 2);
  layout->setSpacing(2);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  setCentralWidget(central);
  BuildStatusBar();

  // The tray reads the gateway's running flag through this callback from the workstation's flags.
  tray_ = new TrayIcon([this] { return ws_.flags.gateway_running; }, this);

  for (SchedulePage* page : {pbr_page_, ppbr_page_}) {
    // actions_ is read at the time of the call, so a reader given later by SetActions still
    // reaches both pages; with no reader they get an empty comparison list.
    page->SetOikReader([this](ScheduleKind kind) {
      return actions_.read_oik_day ? actions_.read_oik_day(kind) : std::vector<SeriesComparison>{};
    });
  }

  connect(pages_, &QTabWidget::currentChanged, this, &TForm1::PageShown);
  connect(save_, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(send_, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  // Exit goes through close(), so the same save and confirmation in closeEvent apply as for the
  // title-bar close.
  connect(exit_, &QPushButton::clicked, this, &QWidget::close);
  connect(udg_page_->create_button(), &QPushButton::clicked, this, &TForm1::BitBtn5Click);
  connect(gateway_page_->start_button(), &QPushButton::clicked, this, &TForm1::ImBtnClick);
  connect(gateway_page_->open_button(), &QPushButton::clicked, this, &TForm1::BitBtn7Click);
  connect(gateway_page_->addresses_button(), &QPushButton::clicked, this, &TForm1::BitBtn8Click);
  connect(gateway_page_->properties_button(), &QPushButton::clicked, this, &TForm1::BitBtn10Click);
  connect(tray_, &TrayIcon::ToggleWindowRequested, this, &TForm1::ToggleMainWindow);
  // The tray's gateway toggle shares the Start button's handler, page rules and refresh included.
  connect(tray_, &TrayIcon::ToggleGatewayRequested, this, &TForm1::ImBtnClick);
  connect(tray_, &TrayIcon::ExitRequested, this, &QWidget::close);

  // Each change to a journal pane resyncs that pane's view on the gateway page; the destructor
  // removes this listener again.
  ws_.journal().SetPaneListener([this](JournalPane pane) {
    (pane == JournalPane::kMemIn ? gateway_page_->mem_in() : gateway_page_->mem_out())->Sync();
  });
}

// The status subscription and the journal listener both capture this, so they are removed first;
// pending window properties are then saved, and the operator's view is cleared last.
TForm1::~TForm1() {
  if (gateway_status_) gateway_status_->Unsubscribe(gateway_status_subscription_);
  ws_.journal().SetPaneListener({});
  SaveWindowPropertiesOnce();
  op_.SetView(nullptr);
}

// Any earlier subscription is dropped first, so only the latest status calls back; the immediate
// ShowGatewayStatus fills the page and tooltip without waiting for a change.
void TForm1::AttachGatewayStatus(GatewayStatus& status) {
  if (gateway_status_) gateway_status_->Unsubscribe(gateway_status_subscription_);
  gateway_status_ = &status;
  gateway_status_subscription_ = status.Subscribe([this] { ShowGatewayStatus(); });
  ShowGatewayStatus();
}

// Does nothing until a status is attached. One clock reading feeds both the page and the tooltip,
// so they show the same moment; the tooltip gets the lines in the tooltip text style.
void TForm1::ShowGatewayStatus() {
  if (!gateway_status_) return;
  const DateTime now = ws_.clock().Now();
  gateway_page_->ShowStatus(*gateway_status_, now);
  QStringList lines;
  for (const std::string& line :
       GatewayStatusLines(*gateway_status_, now, StatusTextStyle::kTooltip))
    lines << QString::fromStdString(line);
  tray_->ShowStatus(lines);
}

// Three fixed-width cells: the status text at 275 px, the progress bar at 115 px and an empty
// label at 50 px.
void TForm1::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  status_text_ = new QLabel(bar);
  status_text_->setFixedWidth(275);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  // 0 to 150 is the range ShowProgress clamps to.
  progress_->setRange(0, 150);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(115);
  auto* third = new QLabel(bar);
  third->setFixedWidth(50);
  bar->addWidget(status_text_);
  bar->addWidget(progress_);
  bar->addWidget(third);
  setStatusBar(bar);
}

// The workstation's start-up runs first, so the settings it reads give the size, pane width and
// page restored below; if it fails, the error goes to the error box and the rest still runs.
void TForm1::StartUp() {
  RunAction([this] { trelvo::StartUp(ws_); });
  udg_page_->SetHistoryFile(ws_.paths().history);
  // Placed in the centre of the screen, then sized from the settings.
  QSize size(std::max(ws_.window.width, WindowState::kMinWidth),
             std::max(ws_.window.height, WindowState::kMinHeight));
  // A damaged size in the settings must not put the buttons off the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size().expandedTo(minimumSize()));
  // Example: a stored 4000 × 3000 on a 1920 × 1040 available area becomes 1920 × 1040; a screen
  // smaller than the minimum still allows the minimum, because the bound is expanded to it first.
  resize(size);
  // Centring uses the frame geometry after the resize, so the title bar and borders are counted.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  gateway_page_->SetImportPaneWidth(ws_.window.panel6);
  const Page page = ws_.window.page;
  // currentChanged fires only when the index differs from the current one, so active_page is set
  // directly as well.
  pages_->setCurrentIndex(static_cast<int>(page));
  ws_.active_page = page;
  RefreshFromState();
  ApplyPageRules();
  // The gateway restarts only when it ran at the last exit and a toggle action was given;
  // otherwise the tray just shows the running flag.
  if (GatewayRanAtLastExit(ws_) && actions_.toggle_gateway) {
    RunAction(actions_.toggle_gateway);
    ApplyPageRules();  // the editing pages lock as soon as the gateway runs
  } else {
    tray_->ShowGatewayState(ws_.flags.gateway_running);
  }
  // A window that was hidden at exit is not hidden here but at its first activation, in event(),
  // and only when a tray can bring it back.
  hide_at_first_activation_ = !ws_.window.visible;
}

// Ignores indexes outside kPages, such as the -1 that QTabWidget reports when it has no current
// tab.
void TForm1::PageShown(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kPages))) return;
  ws_.active_page = kPages[index];
  ApplyPageRules();
}

// The rules depend only on the active page and the running flag; the gateway page is not in the
// list, so it is never disabled here.
void TForm1::ApplyPageRules() {
  const PageRules rules = ComputePageRules(ws_.active_page, ws_.flags.gateway_running);
  send_->setEnabled(rules.send_enabled);
  for (QWidget* page : {static_cast<QWidget*>(pbr_page_), static_cast<QWidget*>(ppbr_page_),
                        static_cast<QWidget*>(udg_page_), static_cast<QWidget*>(options_page_)})
    page->setEnabled(rules.editing_pages_enabled);
}

// Any kind other than kPbr gives the PPBR page.
SchedulePage* TForm1::schedule_page(ScheduleKind kind) const {
  return kind == ScheduleKind::kPbr ? pbr_page_ : ppbr_page_;
}

void TForm1::ShowStatusText(const std::string& text) {
  status_text_->setText(QString::fromStdString(text));
  // repaint() draws at once instead of at the next pass of the event loop, so the text shows even
  // while a long operation blocks it.
  status_text_->repaint();
}

void TForm1::ShowProgress(int position) {
  // Positions outside 0 to 150 are clamped: 200 shows as 150, and -5 as 0.
  progress_->setValue(std::clamp(position, 0, 150));
  progress_->repaint();
}

void TForm1::RefreshFromState() {
  pbr_page_->Refresh();
  ppbr_page_->Refresh();
  options_page_->Refresh();
  save_->setEnabled(ws_.save_enabled());
  tray_->ShowGatewayState(ws_.flags.gateway_running);
  gateway_page_->ShowGatewayState(ws_.flags.gateway_running, ws_.flags.gateway_button_enabled);
  ShowGatewayStatus();  // the next mail check shows its date unless it is today
}

// Options fields are found by the object names Edit1 and ComboBox1; if none is found, the page
// still switches but no focus is set.
void TForm1::FocusControl(FocusTarget target) {
  switch (target) {
    case FocusTarget::kServerName:
    case FocusTarget::kTimeShift:
      pages_->setCurrentIndex(static_cast<int>(Page::kOptions));
      if (auto* field =
              findChild<QWidget*>(target == FocusTarget::kServerName ? QStringLiteral("Edit1")
                                                                     : QStringLiteral("ComboBox1")))
        field->setFocus();
      break;
    case FocusTarget::kPbrDate:
    case FocusTarget::kPpbrDate: {
      const ScheduleKind kind =
          target == FocusTarget::kPbrDate ? ScheduleKind::kPbr : ScheduleKind::kPpbr;
      pages_->setCurrentIndex(
          static_cast<int>(kind == ScheduleKind::kPbr ? Page::kPbr : Page::kPpbr));
      schedule_page(kind)->ShowDateControl();
      break;
    }
  }
}

// RunGuarded's result is dropped here; callers that need to know about a failure call RunGuarded
// themselves, as closeEvent does.
void TForm1::RunAction(const std::function<void()>& action) {
  if (action) RunGuarded(ws_.op(), action);
}

void TForm1::BitBtn1Click() {
  RunAction([this] { PressSave(ws_); });
}

// With send_to_oik not set, the button does nothing.
void TForm1::BitBtn2Click() { RunAction(actions_.send_to_oik); }
void TForm1::BitBtn5Click() {
  RunAction([this] {
    if (!actions_.create_udg_command) return;
    // Given to the create action as a callback: it opens a modal TForm2 for the latest begin it is
    // passed, and returns nothing when the form is not accepted.
    const UdgCommandDialog dialog =
        [this](const std::optional<DateTime>& latest_begin) -> std::optional<UdgCommandInput> {
      TForm2 form(ws_, latest_begin, this);
      if (form.exec() != QDialog::Accepted) return std::nullopt;
      return form.input();
    };
    // The history is reloaded only when the action reports that it wrote the history file.
    if (actions_.create_udg_command(udg_page_->rows(), dialog)) udg_page_->LoadCommandHistory();
  });
}
void TForm1::BitBtn7Click() { RunAction(actions_.open_xml); }
void TForm1::BitBtn10Click() { RunAction(actions_.import_settings); }

void TForm1::ImBtnClick() {
  RunAction(actions_.toggle_gateway);
  // Started from the tray on an editing page, the gateway locks that page at once:
  // nobody may edit the day its imports write into.
  ApplyPageRules();
  // The refresh shows the new running state on the tray, the gateway page and the save button.
  RefreshFromState();
}

void TForm1::BitBtn8Click() {
  RunAction([this] {
    // The address editor is refused while the gateway runs; the message goes through the
    // workstation's operator inside the guarded action.
    if (ws_.flags.gateway_running) {
      ws_.op().ShowMessage("Остановите работу шлюза!");
      return;
    }
    TForm3 editor(ws_, this);
    editor.exec();
  });
}

// Hides only a visible window, so a repeated request from a timer or the tray does nothing.
void TForm1::HideToTray() {
  if (isVisible()) hide();
}

// A visible window that is not minimised goes to the tray; a hidden or minimised one is restored,
// raised and activated.
void TForm1::ToggleMainWindow() {
  if (isVisible() && !isMinimized()) {
    HideToTray();
    return;
  }
  showNormal();
  raise();
  activateWindow();
}

// Must run before SaveWindowProperties, which writes these fields of ws_.window.
void TForm1::TakeWindowState() {
  ws_.window.visible = isVisible();
  ws_.window.width = width();
  ws_.window.height = height();
  ws_.window.panel6 = gateway_page_->ImportPaneWidth();
}

// Saves only while the workstation marks the properties as to be saved; RunGuarded keeps a failing
// save from escaping closeEvent or the destructor.
void TForm1::SaveWindowPropertiesOnce() {
  if (!ws_.window_properties_to_save) return;
  TakeWindowState();
  RunGuarded(ws_.op(), [this] { SaveWindowProperties(ws_); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The properties are saved before the close is confirmed, so they are written even when the
  // close is refused.
  SaveWindowPropertiesOnce();
  bool close = true;
  // A save that fails keeps the window open, so the edits are not lost.
  if (!RunGuarded(ws_.op(), [&] { close = ConfirmClose(ws_); })) close = false;
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  // Closed is emitted only for an accepted close.
  emit Closed();
}

// The hide is queued with a zero-delay timer, so it runs after this state change has been handled,
// not inside it.
void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimising goes to the tray, where there is one to come back from.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_->available())
    QTimer::singleShot(0, this, &TForm1::HideToTray);
}

// The first activation clears the flag, so later activations leave the window alone; every event
// is still passed on to QMainWindow.
bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && hide_at_first_activation_) {
    hide_at_first_activation_ = false;
    // Without a tray the window could never be brought back, so it stays.
    if (tray_->available()) QTimer::singleShot(0, this, &TForm1::HideToTray);
  }
  return QMainWindow::event(event);
}

}  // namespace trelvo::ui
