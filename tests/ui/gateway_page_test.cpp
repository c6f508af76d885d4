// The window's buttons over the program's one assembly, as main() builds it:
// "Старт" connects to the OIK emulator and watches the import directory, a
// dropped XML file is imported through the window's event loop, "Стоп" ends it;
// "Открыть…" imports a chosen file and "Отправить в ОИК" sends the day shown.
#include "ui/gateway_page.h"

#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "oik/oik_emulator.h"
#include "oik/tit_address.h"
#include "ui/journal_view.h"
#include "ui/tray_icon.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

struct GatewayPageTest : testing::WindowFixture {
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
  }

  // The values the station's OIK store holds for an address on 14.03 … 16.03.2007.
  size_t StoredMinutes(const std::string& address) {
    auto& emulator = dynamic_cast<OikEmulator&>(station->oik());
    const auto minute = [](int day) { return DateTime{2007, 3, day, 0, 0, 0}.ToSeconds() / 60; };
    return emulator.Store().ReadRange(ParseTitAddress(address), minute(14), minute(17)).size();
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
  // The page and the tray's tooltip tell what the gateway did last.
  const QString last_file = "Последний файл: s.xml, 15.03.2007 9:05 — загружен";
  EXPECT_EQ(form->gateway_page()->StatusTexts(),
            (QStringList{last_file, "Последнее письмо: нет", "Почта не проверяется",
                         "Ошибок с запуска: 0"}));
  EXPECT_TRUE(Find<QWidget>("GroupBoxStatus")->isVisible());
  EXPECT_EQ(form->tray()->tool_tip(),
            "Редактор ДГ — шлюз работает\n" + last_file + "\nОшибок с запуска: 0");

  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_EQ(start->text(), "Старт");
  const auto& out = ws->journal().PaneLines(JournalPane::kMemOut);
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("Соединение завершено"), std::string::npos);
}

TEST_F(GatewayPageTest, OpenImportsTheChosenFileWithoutSendingIt) {
  StartWithGateway();
  scripted.ChooseFile(std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml");
  QTest::mouseClick(Find<QPushButton>("BitBtn7"), Qt::LeftButton);
  EXPECT_TRUE(scripted.errors.empty());
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(2, 1), "120,5");
  EXPECT_EQ(StoredMinutes("1:1:2"), 0u);
  EXPECT_FALSE(fs::exists(box.Path("Data/pbrlast-101.txt")));
}

TEST_F(GatewayPageTest, SendToOikPutsTheShownDayIntoTheStationsOik) {
  Start("[Server]\nName=emulator\nLog=диспетчер\n");
  for (int n = 1; n <= 8; ++n) ws->options.series[n - 1].address = "1:1:" + std::to_string(n);
  ws->Day(ScheduleKind::kPbr).Cell(1, 1) = "10";
  ws->Day(ScheduleKind::kPbr).Cell(1, 2) = "40";
  auto* pages = Find<QTabWidget>("PageControl1");
  pages->setCurrentIndex(static_cast<int>(Page::kPbr));
  QTest::mouseClick(Find<QPushButton>("BitBtn2"), Qt::LeftButton);
  EXPECT_TRUE(scripted.errors.empty());
  EXPECT_EQ(StoredMinutes("1:1:1"), 31u);
}

}  // namespace
}  // namespace trelvo
