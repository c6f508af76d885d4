/*
 * Test doubles for the operator and the clock. TestOperator keeps public records that tests check
 * after acting. Its private answer and file queues must be filled with Answer and ChooseFile
 * before the code under test asks. TestClock counts milliseconds but reports whole seconds.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/operator.h"
#include "core/platform/clock.h"

namespace trelvo::testing {

// Records everything shown and answers questions from a script; a question
// without a scripted answer fails the test.
class TestOperator : public Operator {
 public:
  struct Question {
    std::string text;
    DialogType type;
    DialogButtons buttons;
  };

  // First in, first out: the first answer queued goes to the first question asked.
  void Answer(DialogButton button) { answers_.push_back(button); }
  // Queueing nullopt scripts a cancelled file choice.
  void ChooseFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }

  DialogButton ShowDialogMessage(const std::string& text, DialogType type,
                                 DialogButtons buttons) override;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> ChooseFileToOpen(const std::string& filter) override;
  // Only the latest status text is kept.
  void SetStatusText(const std::string& text) override { status = text; }
  void SetProgress(int position) override { progress.push_back(position); }
  void StateChanged() override { ++state_changes; }
  void FocusControl(FocusTarget target) override { focused.push_back(target); }

  std::vector<Question> questions;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  std::vector<int> progress;
  std::vector<FocusTarget> focused;
  std::string status;
  int state_changes = 0;

 private:
  std::deque<DialogButton> answers_;
  std::deque<std::optional<std::string>> files_;
};

// A clock that stands still until told to move; sleeping moves it at once.
class TestClock : public Clock {
 public:
  explicit TestClock(DateTime now = {2007, 3, 15, 9, 5, 0}) : now_ms_(now.ToSeconds() * 1000) {}
  // Integer division drops the milliseconds, so SleepMs(999) from a whole second leaves Now()
  // unchanged.
  DateTime Now() override { return DateTime::FromSeconds(now_ms_ / 1000); }
  void SleepMs(int milliseconds) override {
    now_ms_ += milliseconds;
    // slept_ms adds up every sleep, so tests can check waiting without any real delay.
    slept_ms += milliseconds;
  }
  void Set(const DateTime& now) { now_ms_ = now.ToSeconds() * 1000; }
  void AdvanceSeconds(int64_t seconds) { now_ms_ += seconds * 1000; }

  int64_t slept_ms = 0;

 private:
  int64_t now_ms_;
};

}  // namespace trelvo::testing
