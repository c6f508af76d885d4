#pragma once

// `trelvo --gateway` run as a process over a sandboxed installation: the tests
// drop files into its import directory, signal it and read what it left behind.
#ifdef TRELVO_BINARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/sandbox.h"

extern char** environ;

namespace trelvo::testing {

struct GatewayProcessTest : ::testing::Test {
  Sandbox box;
  pid_t pid = -1;

  // trelvo.ini with the import directory "in/", day files in "Data/", two objects.
  void WriteSettings(const std::string& import_lines, const std::string& more_sections = "") {
    std::filesystem::create_directories(box.Path("in"));
    box.WriteCp1251("trelvo.ini",
                    "[Server]\nName=emulator\n"
                    "[EMail]\nServer=localhost\nLogin=demo\nPassword=611 511 411\n"
                    "[DirSave]\nPath=" +
                        box.Path("Data/") +
                        "\n"
                        "[Import]\nPath=" +
                        box.Path("in") + "\nTimeShift=0\n" + import_lines +
                        "[TableAddr]\nCount=2\n"
                        "0=Станция-1;101;1:1:1;1:1:2;1:1:3;1:2:1;1:2:2;1:2:3;\n"
                        "1=Станция-2;102;2:1:1;2:1:2;2:1:3;2:2:1;2:2:2;2:2:3;\n" +
                        more_sections);
    std::filesystem::create_directories(box.Path("Data"));
  }
  // Starts the gateway; its error stream goes to "stderr.txt" (appended, so
  // that a restarted gateway adds to it).
  void Spawn() {
    const std::string ini = box.Path("trelvo.ini");
    const std::string err = box.Path("stderr.txt");
    const std::string config = box.Path("config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const char* argv[] = {TRELVO_BINARY, "--gateway", "--ini", ini.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int spawned =
        posix_spawn(&pid, TRELVO_BINARY, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }
  std::string Stderr() { return box.ReadFile("stderr.txt"); }
  std::string Log() { return box.ReadCp1251("trelvo.log"); }
  // Waits until the gateway has said "Шлюз запущен" the given number of times.
  bool WaitUntilRunning(int starts = 1) {
    return WaitFor([&] {
      const std::string err = Stderr();
      int found = 0;
      for (size_t at = err.find("Шлюз запущен"); at != std::string::npos;
           at = err.find("Шлюз запущен", at + 1))
        ++found;
      return found >= starts;
    });
  }
  // The exit code, 128 + the signal for a killed process, -1 after 10 s.
  int WaitForExit() {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
  void Kill(int signal) {
    ASSERT_GT(pid, 0);
    kill(pid, signal);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace trelvo::testing

#endif  // TRELVO_BINARY
