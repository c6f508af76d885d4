// The gateway page with the real gateway behind it: "Старт" connects to the OIK
// emulator and watches the import directory, a dropped XML file is imported
// through the window's event loop, "Стоп" ends it.
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "gateway/gateway_control.h"
#include "import/xml_schedule_import.h"
#include "oik/oik_emulator.h"
#include "ui/journal_view.h"
#include "ui/qt_main_thread.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

struct GatewayPageTest : testing::WindowFixture {
  std::unique_ptr<OikEmulator> oik;
  ui::QtMainThread main_thread;
  std::unique_ptr<GatewayControl> gateway;

  void StartWithGateway() {
    fs::create_directories(box.Path("in"));
    Start(
        "[Server]\nName=emulator\n"
        "[EMail]\nServer=localhost\nLogin=demo\nPassword=611 511 411\n"
        "[Import]\nMailCheck=0\nXML=1\nTimeShift=0\nPath=" +
        box.Path("in") +
        "\n"
        "[WindowProperties]\nPage=TabSheet1\n"
        "[TableAddr]\nCount=1\n0=Станция-1;101;1:1:1;1:1:2;1:1:3;1:2:1;1:2:2;1:2:3;\n");
    oik = std::make_unique<OikEmulator>(box.Path("trelvo.oik.sqlite"), clock);
    NewFileImporters importers;
    importers.xml = [this](const std::string& path) { ImportXmlFile(*ws, oik.get(), path, true); };
    gateway = std::make_unique<GatewayControl>(*ws, *oik, main_thread, importers);
    ui::TForm1Actions actions;
    actions.toggle_gateway = [this] { gateway->ToggleGateway(); };
    form->SetActions(std::move(actions));
  }
  void TearDown() override {
    gateway.reset();
    WindowFixture::TearDown();
  }
};

TEST_F(GatewayPageTest, StartImportsADroppedFileAndStopEndsTheConnection) {
  StartWithGateway();
  auto* start = Find<QPushButton>("ImBtn");
  EXPECT_EQ(start->text(), "Старт");
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(ws->flags.gateway_running);
  EXPECT_EQ(start->text(), "Стоп");

  // Editing pages are locked at the next page change while the gateway runs.
  auto* pages = Find<QTabWidget>("PageControl1");
  pages->setCurrentIndex(static_cast<int>(Page::kPbr));
  EXPECT_FALSE(pages->widget(static_cast<int>(Page::kPbr))->isEnabled());
  pages->setCurrentIndex(static_cast<int>(Page::kGateway));

  fs::copy_file(std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml", box.Path("s.xml"));
  fs::rename(box.Path("s.xml"), box.Path("in/s.xml"));
  const bool imported =
      QTest::qWaitFor([&] { return fs::exists(box.Path("Data/pbrlast-101.txt")); }, 10000);
  ASSERT_TRUE(imported);
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(2, 1), "120,5");
  EXPECT_TRUE(start->isEnabled());

  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_EQ(start->text(), "Старт");
  const auto& out = ws->journal().PaneLines(JournalPane::kMemOut);
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("Соединение завершено"), std::string::npos);
}

}  // namespace
}  // namespace trelvo
