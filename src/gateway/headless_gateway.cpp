#include "gateway/headless_gateway.h"

#include <csignal>
#include <iostream>
#include <thread>

#include "core/errors.h"
#include "core/platform/event_loop.h"
#include "core/startup_shutdown.h"
#include "core/workstation.h"
#include "gateway/console_operator.h"
#include "gateway/gateway_control.h"
#include "gateway/gateway_station.h"
#include "gateway/mail/mail_poll.h"
#include "import/exclusive_open.h"

namespace trelvo {

int RunHeadlessGateway(const InstallationPaths& paths) {
  // SIGINT and SIGTERM are taken by a thread of their own, so they must be
  // blocked before any other thread starts.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  IgnoreLeaseBreakSignal();

  SystemClock clock;
  ConsoleOperator op(std::cerr);
  Workstation ws(paths, clock, op);
  ws.decimal_separator = LocaleDecimalSeparator();
  op.AttachJournal(&ws.journal());
  // Without a window the journal panes are the error stream: a line that goes to a
  // pane only (a file that stays locked, a file without a schedule) is seen there.
  ws.journal().SetPaneListener([&ws](JournalPane pane) {
    const auto& lines = ws.journal().PaneLines(pane);
    if (!lines.empty()) std::cerr << lines.back() << std::endl;
  });
  StartUp(ws);
  ws.active_page = Page::kGateway;

  EventLoop loop;
  GatewayStation station(ws, loop, loop);
  GatewayControl& gateway = station.gateway();
  gateway.open_import_settings = [] {
    std::cerr << "Включите импорт файлов или почты в файле настроек ([Import] FileCheck, MailCheck)"
              << std::endl;
  };
  try {
    if (!gateway.Start()) return 2;
  } catch (const StoppingError& e) {
    op.ShowError(ErrorBoxText(e.what()));
    return 2;
  }
  std::cerr << "Шлюз запущен:";
  if (ws.import_settings.file_check) std::cerr << " " << ws.import_settings.path;
  if (station.mail_poll().armed())
    std::cerr << (ws.import_settings.file_check ? ";" : "") << " почта с "
              << ReadMailSettings(ws.settings()).server;
  std::cerr << std::endl;
  if (ws.import_settings.file_check && !gateway.watch().Watching())
    std::cerr << "Внимание: каталог импорта не наблюдается, причина в журнале " << paths.log
              << std::endl;

  std::thread signal_waiter([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    loop.Quit();
  });
  loop.Run();
  signal_waiter.join();

  int code = 0;
  try {
    SaveGatewayState(ws);
  } catch (const StoppingError& e) {
    op.ShowError(ErrorBoxText(e.what()));
    code = 1;
  }
  gateway.Stop();
  std::cerr << "Шлюз остановлен" << std::endl;
  return code;
}

}  // namespace trelvo
