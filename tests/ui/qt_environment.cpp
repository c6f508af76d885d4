// One QApplication for every GUI test, on the offscreen platform unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/interface_font.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    app_ = new QApplication(argc_, argv_);
    QApplication::setFont(trelvo::ui::InterfaceFont());
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { delete app_; }

 private:
  int argc_ = 1;
  char arg0_[9] = "ui_tests";
  char* argv_[2] = {arg0_, nullptr};
  QApplication* app_ = nullptr;
};

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
