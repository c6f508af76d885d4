#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

#include "core/platform/paths.h"
#include "core/workstation.h"
#include "gateway/gateway_station.h"
#include "support/sandbox.h"
#include "support/test_operator.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/qt_operator.h"
#include "ui/qt_timers.h"
#include "ui/station_actions.h"

namespace trelvo::testing {

// The main window over a fresh sandbox installation ("trelvo.ini", "Data/" …),
// put together as main() does it through the program's one assembly, its
// questions answered by a scripted operator, the clock at 15.03.2007 9:05.
struct WindowFixture : ::testing::Test {
  Sandbox box;
  TestClock clock;
  TestOperator scripted;
  ui::QtOperator op{&scripted};
  InstallationPaths paths =
      InstallationPaths::FromSettingsFile(box.Path("trelvo"), box.Path("trelvo.ini"));
  ui::QtMainThread main_thread;
  ui::QtTimers timers;
  std::unique_ptr<Workstation> ws;
  std::unique_ptr<GatewayStation> station;
  std::unique_ptr<ui::TForm1> form;

  void SetUp() override { setenv("XDG_CONFIG_HOME", box.Path("config").c_str(), 1); }
  void TearDown() override { Close(); }
  void Close() {
    form.reset();
    station.reset();
    ws.reset();
  }

  // Starts the program on the given settings file text and shows the window.
  void Start(const std::string& ini_text = "") {
    Close();
    if (!ini_text.empty()) box.WriteCp1251("trelvo.ini", ini_text);
    ws = std::make_unique<Workstation>(paths, clock, op);
    station = std::make_unique<GatewayStation>(*ws, main_thread, timers);
    form = std::make_unique<ui::TForm1>(*ws, op);
    form->SetActions(ui::StationActions(*station, form.get()));
    form->AttachGatewayStatus(station->status());
    form->StartUp();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  template <typename T>
  T* Find(const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Opens the cell's editor as a click on it would.
  static QLineEdit* OpenEditor(QTableView* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    return OpenEditorOf(grid);
  }

  // The cell editor open in the grid, if any.
  static QLineEdit* OpenEditorOf(QTableView* grid) {
    for (auto* edit :
         grid->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (edit->isVisible()) return edit;
    }
    return nullptr;
  }

  // Types text into an open editor key by key (Cyrillic included).
  static void Type(QWidget* editor, const QString& text) {
    for (const QChar ch : text) {
      QTest::sendKeyEvent(QTest::KeyAction::Click, editor, Qt::Key_unknown, QString(ch),
                          Qt::NoModifier);
    }
  }

  // Enter commits the edit; the model has it once the event loop has run.
  static void Commit(QWidget* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace trelvo::testing
