// How a transfer reports values the OIK does not take: each refused point is
// journalled, the transfer goes on, and it closes "с ошибками".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "oik/send_schedule_to_oik.h"
#include "oik_fixture.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::OikTest;

constexpr const char* kPutFailed = " ОШИБКА: Не удалось поместить значение графика в ОИК: ";
constexpr const char* kWithErrors =
    "[9:05:00] График за 15.03.2007передан с ошибками!. Объект \"\"";

class TransferFailureTest : public OikTest {
 protected:
  TransferFailureTest() {
    ws().options.series[0].address = "1:1:1";  // PBR of column 1, the PPBR duplicate
    ws().options.series[4].address = "5:5:5";  // PPBR of column 1
  }

  void Send(OikClient& client, ScheduleKind kind) {
    const int32_t id = client.tmcConnect("oik-server", kOikClientTag);
    SendScheduleToOik(ws(), client, false, id, ws().Day(kind), kind, TransferSource::kEditorSource,
                      0);
    client.tmcDisconnect(id);
  }

  std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const auto& text : LogTexts()) {
      if (text.find("ОШИБКА") != std::string::npos) out.push_back(text);
    }
    return out;
  }

  void ExpectClosedWithErrors() {
    const auto log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), " Передача выполнена с ошибками!"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), " Передача выполнена успешно."), log.end());
    EXPECT_EQ(ws().journal().PaneLines(JournalPane::kMemOut).back(), kWithErrors);
  }
};

TEST_F(TransferFailureTest, ARefusedPointIsJournalledWithItsRowAndTheErrorCode) {
  oik().RefusePutsTo(ParseTitAddress("5:5:5"), 1234);
  Fill(ScheduleKind::kPpbr, 1, {{1, "10"}, {2, "12,5"}});
  Send(oik(), ScheduleKind::kPpbr);
  const std::vector<std::string> expected = {std::string(kPutFailed) + ", 0:00, 10 1234",
                                             std::string(kPutFailed) + ", 0:30, 12,5 1234"};
  EXPECT_EQ(ErrorLines(), expected);
  ExpectClosedWithErrors();
  EXPECT_TRUE(Curve("5:5:5").empty());
  EXPECT_EQ(Curve("1:1:1").size(), 31u);  // the duplicate went on regardless
}

TEST_F(TransferFailureTest, ARefusedDuplicateIsJournalledAsSuch) {
  oik().RefusePutsTo(ParseTitAddress("1:1:1"), 1234);
  Fill(ScheduleKind::kPpbr, 1, {{1, "10"}, {2, "12,5"}});
  Send(oik(), ScheduleKind::kPpbr);
  const std::string duplicate = std::string(kPutFailed) + "Дублирование ППБР";
  EXPECT_EQ(ErrorLines(), std::vector<std::string>(2, duplicate));
  ExpectClosedWithErrors();
  EXPECT_EQ(Curve("5:5:5").size(), 31u);
}

TEST_F(TransferFailureTest, TheTransferGoesOnAfterTheOikStartsRefusing) {
  Fill(ScheduleKind::kPbr, 1, {{1, "1"}, {2, "2"}, {3, "3"}});
  oik().RefusePutsFrom(31, 1460);  // row 2's point is the 31st put
  Send(oik(), ScheduleKind::kPbr);
  const std::vector<std::string> expected = {std::string(kPutFailed) + ", 0:30, 2 1460",
                                             std::string(kPutFailed) + ", 1:00, 3 1460"};
  EXPECT_EQ(ErrorLines(), expected);
  EXPECT_EQ(oik().puts_made(), 30 + 30 + 1);  // every row and ramp was still tried
  EXPECT_EQ(Curve("1:1:1").size(), 30u);
  ExpectClosedWithErrors();
}

TEST_F(TransferFailureTest, AStoreLockedByAnotherProgramCostsOneWaitNotOnePerValue) {
  testing::Sandbox disk;
  const std::string path = disk.Path("trelvo.oik.sqlite");
  OikEmulator oik(path, clock());
  const int32_t id = oik.tmcConnect("oik-server", kOikClientTag);
  OikStore other(path);  // holds the write lock, as trelvo-oik set in the middle of a write would
  other.BeginBatch();
  other.PutStored(ParseTitAddress("9:9:9"), 0, 1.0f);
  for (int row = 1; row <= 49; ++row) Fill(ScheduleKind::kPbr, 1, {{row, std::to_string(row)}});
  const auto start = std::chrono::steady_clock::now();
  SendScheduleToOik(ws(), oik, false, id, ws().Day(ScheduleKind::kPbr), ScheduleKind::kPbr,
                    TransferSource::kEditorSource, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ExpectClosedWithErrors();
  other.CommitBatch();
  oik.tmcDisconnect(id);
}

TEST_F(TransferFailureTest, AFullDiskIsAnErrorNotASuccess) {
  // The emulator writes the transfer's puts in one go at its end; when that
  // write fails the transfer must not report that the day is in the OIK.
  testing::Sandbox disk;
  const std::string path = disk.Path("trelvo.oik.sqlite");
  OikEmulator oik(path, clock());
  const int32_t id = oik.tmcConnect("oik-server", kOikClientTag);
  for (int row = 1; row <= 49; ++row) Fill(ScheduleKind::kPbr, 1, {{row, std::to_string(row)}});
  {
    // No file of the store may grow any more.
    long largest = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      if (std::filesystem::exists(path + suffix))
        largest = std::max(largest, static_cast<long>(std::filesystem::file_size(path + suffix)));
    }
    testing::FileSizeLimit full(largest);
    SendScheduleToOik(ws(), oik, false, id, ws().Day(ScheduleKind::kPbr), ScheduleKind::kPbr,
                      TransferSource::kEditorSource, 0);
  }
  oik.tmcDisconnect(id);
  const auto errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], " ОШИБКА: ОИК не сохранил переданные значения графика 29");
  ExpectClosedWithErrors();
  EXPECT_NE(oik.last_store_message().find(path), std::string::npos);
}

}  // namespace
}  // namespace trelvo
