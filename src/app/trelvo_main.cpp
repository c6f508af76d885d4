// Entry point of the desktop program: reads the command line, starts the
// workstation over its settings file and shows the main window.
#include <QApplication>
#include <iostream>
#include <string>

#include "app/measuring_run.h"
#include "core/platform/clock.h"
#include "core/platform/paths.h"
#include "core/workstation.h"
#include "gateway/gateway_station.h"
#include "gateway/headless_gateway.h"
#include "import/exclusive_open.h"
#include "ui/interface_font.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/qt_main_thread.h"
#include "ui/qt_operator.h"
#include "ui/qt_texts.h"
#include "ui/qt_timers.h"
#include "ui/station_actions.h"

namespace {

struct CommandLine {
  std::string ini;
  bool gateway = false;
  std::string screenshot_dir;
  bool quit_after_show = false;
};

constexpr const char* kUsage =
    "Использование: trelvo [--ini ФАЙЛ] [--gateway] [--help] [--version]\n"
    "  --ini ФАЙЛ            файл настроек (по умолчанию: путь программы с расширением .ini,\n"
    "                        а если в каталог программы писать нельзя, "
    "~/.config/trelvo/trelvo.ini);\n"
    "                        журнал, история команд и каталог Data/ берутся рядом с ним\n"
    "  --gateway             шлюз без окна: запуск как кнопкой «Старт», работа до SIGINT/SIGTERM\n"
    "  --screenshot КАТАЛОГ  снимки каждой страницы окна в КАТАЛОГ, затем выход\n"
    "  --quit-after-show     показать окно, напечатать время запуска и память, выйти\n"
    "  --help                эта справка\n"
    "  --version             версия программы\n";

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      std::cout << "trelvo " << TRELVO_VERSION << '\n';
      return 0;
    }
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if ((arg == "--ini" || arg == "--screenshot") && i + 1 < argc) {
      (arg == "--ini" ? cl.ini : cl.screenshot_dir) = argv[++i];
    } else if (arg == "--gateway") {
      cl.gateway = true;
    } else if (arg == "--quit-after-show") {
      cl.quit_after_show = true;
    } else {
      std::cerr << "trelvo: неизвестный параметр \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }

  const std::string exe = trelvo::CurrentExecutablePath();
  const auto paths = cl.ini.empty() ? trelvo::InstallationPaths::FromExecutable(exe)
                                    : trelvo::InstallationPaths::FromSettingsFile(exe, cl.ini);
  if (cl.gateway) return trelvo::RunHeadlessGateway(paths);

  trelvo::IgnoreLeaseBreakSignal();
  QApplication app(argc, argv);
  trelvo::ui::InstallRussianQtTexts();
  QApplication::setApplicationName(trelvo::ui::kProgramTitle);
  QApplication::setFont(trelvo::ui::InterfaceFont());
  // Hidden in the tray, the window is not "the last one closed" when a box closes.
  QApplication::setQuitOnLastWindowClosed(false);

  trelvo::SystemClock clock;
  trelvo::ui::QtOperator op;
  trelvo::Workstation ws(paths, clock, op);
  ws.decimal_separator = trelvo::LocaleDecimalSeparator();
  trelvo::ui::QtMainThread main_thread;
  trelvo::ui::QtTimers timers;
  // The station and its gateway outlive the window, so that the window's last
  // save of its state still sees a running gateway.
  trelvo::GatewayStation station(ws, main_thread, timers);
  trelvo::ui::TForm1 form(ws, op);
  const bool measuring = cl.quit_after_show || !cl.screenshot_dir.empty();
  // A measuring run leaves the installation's saved window and gateway state alone.
  if (measuring) ws.window_properties_to_save = false;
  trelvo::ui::TForm1Actions actions = trelvo::ui::StationActions(station, &form);
  // Pictures and start-up figures are taken without the gateway coming up.
  if (measuring) actions.toggle_gateway = nullptr;
  form.SetActions(std::move(actions));
  form.AttachGatewayStatus(station.status());
  QObject::connect(&form, &trelvo::ui::TForm1::Closed, &app, &QApplication::quit);
  form.StartUp();
  form.show();
  if (measuring) trelvo::MeasureOnceShown(form, ws, cl.quit_after_show, cl.screenshot_dir);
  return app.exec();
}
