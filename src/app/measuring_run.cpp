#include "app/measuring_run.h"

#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/schedule/schedule_editing.h"
#include "core/workstation.h"
#include "ui/main_window.h"
#include "ui/schedule_grid.h"
#include "ui/schedule_page.h"
#include "ui/udg_command_dialog.h"

namespace trelvo {
namespace {

// Milliseconds since the process was started by the kernel (10 ms steps).
double MillisecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22 (starttime) is the 20th after the command name.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double start_ms = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6 - start_ms;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The figures of the start-up benchmark: time to the window shown, memory, and
// the wall clock, so that a script can measure from before the process began.
void PrintStartupFigures() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::printf("shown_after_ms=%.0f vmrss_kb=%ld shown_at_ns=%lld\n",
              MillisecondsSinceProcessStart(), ResidentKilobytes(),
              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
}

// The command dialog "График УДГ" as it opens, with an operator's name typed in.
bool SaveDialogScreenshot(ui::TForm1& form, Workstation& ws, const QString& dir) {
  ui::TForm2 dialog(ws, std::nullopt, &form);
  dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"))
      ->setEditText(QStringLiteral("Иванов И.И."));
  dialog.show();
  QApplication::processEvents();
  const QString name = QStringLiteral("%1/trelvo-%2.png").arg(dir, dialog.objectName());
  const bool ok = dialog.grab().save(name);
  std::printf("%s\n", name.toLocal8Bit().constData());
  return ok;
}

bool SaveWindowScreenshot(ui::TForm1& form, const QString& dir, const QString& what) {
  QApplication::processEvents();
  const QString name = QStringLiteral("%1/trelvo-%2.png").arg(dir, what);
  const bool ok = form.grab().save(name);
  std::printf("%s\n", name.toLocal8Bit().constData());
  return ok;
}

// The PBR page with its chart; then the day sent to the OIK as the operator
// sends it, changed in the grid afterwards, and "Что в ОИК" pressed. The
// chart is shown for this run only: the settings file keeps what it held.
bool SaveChartScreenshots(ui::TForm1& form, Workstation& ws, const QString& dir) {
  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  pages->setCurrentIndex(static_cast<int>(Page::kPbr));
  const bool chart_was_shown = ws.window.chart_shown;
  ws.window.chart_shown = true;
  ws.Changed();
  bool ok = SaveWindowScreenshot(form, dir, QStringLiteral("PBR-chart"));

  // The question about a day far from today is answered "Да".
  QTimer::singleShot(0, &form, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Да")) button->click();
      }
    }
  });
  form.findChild<QAbstractButton*>(QStringLiteral("BitBtn2"))->click();
  // The afternoon load changed by hand after the send.
  const struct {
    int row;
    const char* text;
  } edits[] = {{29, "520,0"}, {30, "545,5"}, {31, "530,0"}};
  for (const auto& edit : edits) EditScheduleCell(ws, ScheduleKind::kPbr, 2, edit.row, edit.text);
  QTableView* grid = form.schedule_page(ScheduleKind::kPbr)->grid();
  grid->scrollTo(grid->model()->index(30, 2), QAbstractItemView::PositionAtCenter);
  form.schedule_page(ScheduleKind::kPbr)->oik_button()->click();
  ok = SaveWindowScreenshot(form, dir, QStringLiteral("PBR-oik")) && ok;
  form.schedule_page(ScheduleKind::kPbr)->oik_button()->click();
  ws.window.chart_shown = chart_was_shown;
  ws.Changed();
  return ok;
}

// Each page of the window as shown, saved as DIR/trelvo-<page>.png, the PBR
// page with its chart, and the command dialog.
bool SaveScreenshots(ui::TForm1& form, Workstation& ws, const QString& dir) {
  QDir().mkpath(dir);
  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  const int shown = pages->currentIndex();
  bool ok = true;
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    QApplication::processEvents();
    const QString name =
        QStringLiteral("%1/trelvo-%2.png").arg(dir, pages->widget(i)->objectName());
    ok = form.grab().save(name) && ok;
    std::printf("%s\n", name.toLocal8Bit().constData());
  }
  ok = SaveChartScreenshots(form, ws, dir) && ok;
  pages->setCurrentIndex(shown);
  // The import settings dialog, opened by "Свойства" as the operator would.
  if (auto* properties = form.findChild<QAbstractButton*>(QStringLiteral("BitBtn10"))) {
    const QString name = QStringLiteral("%1/trelvo-ImpConfig.png").arg(dir);
    QTimer::singleShot(0, &form, [&ok, name] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) {
        ok = false;
        return;
      }
      ok = dialog->grab().save(name) && ok;
      std::printf("%s\n", name.toLocal8Bit().constData());
      dialog->close();
    });
    properties->click();
  }
  return SaveDialogScreenshot(form, ws, dir) && ok;
}

}  // namespace

void MeasureOnceShown(ui::TForm1& form, Workstation& ws, bool print_startup_figures,
                      const std::string& screenshot_dir) {
  QTimer::singleShot(0, &form, [&form, &ws, print_startup_figures, screenshot_dir] {
    QApplication::processEvents();
    if (print_startup_figures) PrintStartupFigures();
    int exit_code = 0;
    if (!screenshot_dir.empty() &&
        !SaveScreenshots(form, ws, QString::fromStdString(screenshot_dir)))
      exit_code = 1;
    QApplication::exit(exit_code);
  });
}

}  // namespace trelvo
