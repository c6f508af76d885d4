#pragma once

// An operator for benchmarks: shows nothing and answers every question with OK.

#include <optional>
#include <string>

#include "core/operator.h"

namespace trelvo::bench {

class QuietOperator : public Operator {
 public:
  DialogButton ShowDialogMessage(const std::string&, DialogType, DialogButtons) override {
    return DialogButton::kOk;
  }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
  std::optional<std::string> ChooseFileToOpen(const std::string&) override { return {}; }
  void SetStatusText(const std::string&) override {}
  void SetProgress(int) override {}
};

}  // namespace trelvo::bench
