// Entry point of the desktop program. Until the window is in place it reads
// the installation's settings and prints what it found.
#include <cstring>
#include <iostream>
#include <string>

#include "core/clock.h"
#include "core/paths.h"
#include "core/startup_shutdown.h"
#include "core/workstation.h"

namespace {

class ConsoleOperator : public trelvo::Operator {
 public:
  trelvo::DialogButton ShowDialogMessage(const std::string& text, trelvo::DialogType,
                                         trelvo::DialogButtons) override {
    std::cerr << text << '\n';
    return trelvo::DialogButton::kNo;
  }
  void ShowMessage(const std::string& text) override { std::cerr << text << '\n'; }
  void ShowError(const std::string& text) override { std::cerr << text << '\n'; }
  std::optional<std::string> ChooseFileToOpen(const std::string&) override { return {}; }
  void SetStatusText(const std::string&) override {}
  void SetProgress(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  std::string ini;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::cout << "trelvo " << TRELVO_VERSION << '\n';
      return 0;
    }
    if (!std::strcmp(argv[i], "--help")) {
      std::cout << "Использование: trelvo [--ini ФАЙЛ] [--version] [--help]\n";
      return 0;
    }
    if (!std::strcmp(argv[i], "--ini") && i + 1 < argc) ini = argv[++i];
  }
  const std::string exe = trelvo::CurrentExecutablePath();
  auto paths = ini.empty() ? trelvo::InstallationPaths::FromExecutable(exe)
                           : trelvo::InstallationPaths::FromSettingsFile(exe, ini);
  trelvo::SystemClock clock;
  ConsoleOperator op;
  trelvo::Workstation ws(paths, clock, op);
  trelvo::StartUp(ws);
  std::cout << "trelvo " << TRELVO_VERSION << ": настройки " << paths.settings << ", ПБР за "
            << ws.Day(trelvo::ScheduleKind::kPbr).DateText() << ", ППБР за "
            << ws.Day(trelvo::ScheduleKind::kPpbr).DateText() << '\n';
  return 0;
}
