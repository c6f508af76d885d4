// Entry point of the desktop program: reads the command line, starts the
// workstation over its settings file and shows the main window.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/clock.h"
#include "core/paths.h"
#include "core/schedule_kind.h"
#include "core/workstation.h"
#include "gateway/gateway_control.h"
#include "gateway/headless_gateway.h"
#include "import/exclusive_open.h"
#include "import/xml_schedule_import.h"
#include "oik/manual_transfer.h"
#include "oik/oik_emulator.h"
#include "ui/interface_font.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/qt_main_thread.h"
#include "ui/qt_operator.h"

namespace {

struct CommandLine {
  std::string ini;
  bool gateway = false;
  std::string screenshot_dir;
  bool quit_after_show = false;
};

constexpr const char* kUsage =
    "Использование: trelvo [--ini ФАЙЛ] [--gateway] [--help] [--version]\n"
    "  --ini ФАЙЛ            файл настроек (по умолчанию: путь программы с расширением .ini);\n"
    "                        журнал, история команд и каталог Data/ берутся рядом с ним\n"
    "  --gateway             шлюз без окна: запуск как кнопкой «Старт», работа до SIGINT/SIGTERM\n"
    "  --screenshot КАТАЛОГ  снимки каждой страницы окна в КАТАЛОГ, затем выход\n"
    "  --quit-after-show     показать окно, напечатать время запуска и память, выйти\n"
    "  --help                эта справка\n"
    "  --version             версия программы\n";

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

// Each page of the window as shown, saved as DIR/trelvo-<page>.png.
bool SaveScreenshots(trelvo::ui::TForm1& form, const QString& dir) {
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
  pages->setCurrentIndex(shown);
  return ok;
}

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
  // Russian texts in Qt's own dialogs and calendar, whatever the system language.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator qt_texts;
  if (qt_texts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);
  QApplication::setApplicationName(trelvo::ui::kProgramTitle);
  QApplication::setFont(trelvo::ui::InterfaceFont());
  // Hidden in the tray, the window is not "the last one closed" when a box closes.
  QApplication::setQuitOnLastWindowClosed(false);

  trelvo::SystemClock clock;
  trelvo::ui::QtOperator op;
  trelvo::Workstation ws(paths, clock, op);
  ws.decimal_separator = trelvo::LocaleDecimalSeparator();
  trelvo::OikEmulator oik(paths.oik_store, clock);
  trelvo::ui::QtMainThread main_thread;
  trelvo::NewFileImporters importers;
  importers.xml = [&](const std::string& path) { trelvo::ImportXmlFile(ws, &oik, path, true); };
  // The gateway outlives the window, so that the window's last save of its
  // state still sees a running gateway.
  trelvo::GatewayControl gateway(ws, oik, main_thread, importers);
  trelvo::ui::TForm1 form(ws, op);
  const bool measuring = cl.quit_after_show || !cl.screenshot_dir.empty();
  // A measuring run leaves the installation's saved window and gateway state alone.
  if (measuring) ws.window_properties_to_save = false;
  trelvo::ui::TForm1Actions actions;
  actions.send_to_oik = [&] { trelvo::SendShownDayToOik(ws, oik); };
  // Pictures and start-up figures are taken without the gateway coming up.
  if (!measuring) actions.toggle_gateway = [&] { gateway.ToggleGateway(); };
  actions.open_xml = [&] { trelvo::BitBtn7Click(ws); };
  // Until the import settings have a window of their own, say where they live.
  const auto import_settings_in_file = [&] {
    ws.op().ShowMessage("Свойства импорта задаются в файле настроек " + paths.settings +
                        ": разделы [Import], [Excel] и [EMail].");
  };
  actions.import_settings = import_settings_in_file;
  gateway.open_import_settings = import_settings_in_file;
  form.SetActions(std::move(actions));
  QObject::connect(&form, &trelvo::ui::TForm1::Closed, &app, &QApplication::quit);
  form.StartUp();
  form.show();

  if (measuring) {
    int exit_code = 0;
    QTimer::singleShot(0, &form, [&] {
      QApplication::processEvents();
      if (cl.quit_after_show) PrintStartupFigures();
      if (!cl.screenshot_dir.empty() &&
          !SaveScreenshots(form, QString::fromStdString(cl.screenshot_dir)))
        exit_code = 1;
      QApplication::exit(exit_code);
    });
  }
  return app.exec();
}
