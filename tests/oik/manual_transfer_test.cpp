/*
 * Tests SendShownDayToOik against the OIK emulator. It sends the day of the active page over a
 * connection that it opens and closes itself. The fixture gives rows 1…8 the addresses
 * "1:1:1"…"1:1:8", sets a login and opens the PBR page with column 1 filled at rows 1 and 2. The
 * cases cover the shift in time, the choice of page, a question for dates more than a week from
 * the clock's 15.03.2007, and refusal by the settings check. They also cover failed exchanges, a
 * transfer stopped by a bad value, and the command-line tool reading back what was sent.
 */
#include "oik/manual_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "oik/oik_tool.h"
#include "oik_fixture.h"

namespace trelvo {
namespace {

using testing::OikTest;

class ManualTransferTest : public OikTest {
 protected:
  ManualTransferTest() {
    for (int n = 1; n <= 8; ++n) ws().options.series[n - 1].address = "1:1:" + std::to_string(n);
    ws().options.server_login = "диспетчер";
    ws().active_page = Page::kPbr;
    Fill(ScheduleKind::kPbr, 1, {{1, "10"}, {2, "40"}});
  }

  // Compares whole log lines; a line that only contains the text does not count.
  bool LogHas(const std::string& text) {
    const auto log = LogTexts();
    return std::find(log.begin(), log.end(), text) != log.end();
  }
};

TEST_F(ManualTransferTest, SendsTheShownDayOverItsOwnConnection) {
  ws().options.time_shift_index = 6;  // "2"
  ASSERT_TRUE(SendShownDayToOik(ws(), oik()));
  EXPECT_TRUE(op().errors.empty());
  EXPECT_TRUE(op().questions.empty());
  EXPECT_EQ(clock().slept_ms, 200);  // the two pauses of the exchange
  // The connection is closed again once the send ends.
  EXPECT_EQ(oik().open_connection_count(), 0u);
  // With the shift the day starts at 2:00; the link found no value before it.
  const auto curve = Curve("1:1:1");
  // Rows 1 and 2 ramp from 10 to 40 over 30 minutes, one point per minute from minute 0 to 30: 31
  // points. The shift moves the first of them to 2:00.
  ASSERT_EQ(curve.size(), 31u);
  EXPECT_EQ(curve.begin()->first, Minute(2, 0));
  for (const char* line :
       {"Устанавливается соединение с сервером...", " Соединение с последней точкой: нет значения.",
        " Передача выполнена успешно."})
    EXPECT_TRUE(LogHas(line)) << line;
  EXPECT_EQ(op().status, "График за 15.03.2007 помещен в ОИК. Объект \"\"");
}

TEST_F(ManualTransferTest, ThePpbrPageSendsThePpbrDay) {
  ws().active_page = Page::kPpbr;
  Fill(ScheduleKind::kPpbr, 2, {{1, "7"}});
  ASSERT_TRUE(SendShownDayToOik(ws(), oik()));
  // Column 2's PPBR address is row 6's, "1:1:6"; the value also goes to column 2's PBR address.
  EXPECT_EQ(Curve("1:1:6").size(), 1u);  // PPBR address of column 2
  EXPECT_EQ(Curve("1:1:2").size(), 1u);  // and its PBR duplicate
  EXPECT_TRUE(Curve("1:1:1").empty());   // the PBR day stays where it is
}

TEST_F(ManualTransferTest, AsksBeforeSendingADayMoreThanAWeekAway) {
  struct Case {
    const char* date;
    int days;  // 0: no question
    DialogButton answer;
    bool sent;
  };
  // The distances are counted from 15.03.2007: 22.03 and 08.03 are 7 days away, 23.03 and 07.03
  // are 8, and 15.03.2008 is 366.
  const Case cases[] = {
      {"22.03.2007", 0, DialogButton::kYes, true},  // exactly 7 days ahead
      {"08.03.2007", 0, DialogButton::kYes, true},  // exactly 7 days back
      {"23.03.2007", 8, DialogButton::kNo, false},   {"07.03.2007", 8, DialogButton::kYes, true},
      {"15.03.2008", 366, DialogButton::kNo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    testing::WorkstationFixture f;
    // A fresh fixture and in-memory emulator per case, so puts_made and the questions list count
    // only this case.
    OikEmulator oik(":memory:", f.clock);
    Workstation& w = *f.ws;
    w.options = ws().options;
    // Copies the filled PBR day from the shared fixture before moving it to the case's date.
    w.Day(ScheduleKind::kPbr) = ws().Day(ScheduleKind::kPbr);
    w.Day(ScheduleKind::kPbr).SetDateText(c.date);
    // The answer is queued before the call, since the question comes during the send.
    if (c.days) f.op.Answer(c.answer);

    EXPECT_EQ(SendShownDayToOik(w, oik), c.sent);
    if (c.days) {
      ASSERT_EQ(f.op.questions.size(), 1u);
      // The count of days, CRLF, 37 blanks, then the question.
      EXPECT_EQ(f.op.questions[0].text, "Разница между указанной и текущей датой составляет " +
                                            std::to_string(c.days) + " дней!\r\n" +
                                            std::string(37, ' ') + "Продолжить?");
      EXPECT_EQ(f.op.questions[0].type, DialogType::kWarning);
      EXPECT_EQ(f.op.questions[0].buttons, DialogButtons::kYesNo);
    } else {
      EXPECT_TRUE(f.op.questions.empty());
    }
    EXPECT_EQ(oik.puts_made() > 0, c.sent);
    // Only a send that got through leaves a status text in the journal.
    EXPECT_EQ(f.ws->journal().StatusText().empty(), !c.sent);  // a send ends on its closing line
  }
}

TEST_F(ManualTransferTest, RefusedSettingsSendNothing) {
  ws().options.series[5].address = "1:1";
  // A two-number address on row 6 is refused before any connection is tried.
  EXPECT_FALSE(SendShownDayToOik(ws(), oik()));
  EXPECT_EQ(op().messages, std::vector<std::string>{"Неверный формат адреса: 1:1"});
  EXPECT_EQ(oik().puts_made(), 0);
  EXPECT_FALSE(LogHas("Устанавливается соединение с сервером..."));
}

TEST_F(ManualTransferTest, AFailedExchangeShowsItsErrorAndSendsNothing) {
  struct Case {
    const char* what;
    std::function<void(OikEmulator&)> fault;
    const char* error;
  };
  const Case cases[] = {
      {"connection refused", [](OikEmulator& oik) { oik.RefuseConnections(1231); },
       "Не удалось соединиться с сервером ОИК."},
      {"no answer to the time request", [](OikEmulator& oik) { oik.LeaveTimeRequestsUnanswered(); },
       "Ошибка при обмене с сервером ОИК."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    op().errors.clear();
    oik().ClearFaults();
    c.fault(oik());
    // A stale status is set first, so that the last case (no time answer) can be seen to clear it.
    op().status = "Устанавливается соединение с сервером...";

    EXPECT_FALSE(SendShownDayToOik(ws(), oik()));
    EXPECT_EQ(op().errors, std::vector<std::string>{c.error});
    EXPECT_EQ(oik().puts_made(), 0);
    EXPECT_EQ(oik().open_connection_count(), 0u);
    EXPECT_FALSE(LogHas("Соединение установлено. Идет передача данных..."));
  }
  EXPECT_EQ(op().status, "");  // cleared when the server does not answer
}

TEST_F(ManualTransferTest, AStoppedTransferShowsTheErrorAndStillDisconnects) {
  // Row 3 holds text that is no number. The transfer connects, then stops, reports the parse
  // error, resets progress to 0 and still disconnects.
  Fill(ScheduleKind::kPbr, 1, {{3, "сорок"}});
  EXPECT_FALSE(SendShownDayToOik(ws(), oik()));
  EXPECT_EQ(op().errors, std::vector<std::string>{
                             "\"сорок\" не является допустимым числом с плавающей точкой."});
  EXPECT_EQ(oik().open_connection_count(), 0u);
  EXPECT_EQ(op().progress.back(), 0);
  EXPECT_EQ(op().status, "");
  EXPECT_FALSE(LogHas(" Передача выполнена успешно."));
}

TEST_F(ManualTransferTest, TheToolShowsTheMinuteCurveOfADaySent) {
  // This emulator uses the on-disk store in the workstation's paths, not the fixture's, so the
  // separately run tool reads the values that were sent.
  OikEmulator oik(ws().paths().oik_store, clock());
  ASSERT_TRUE(SendShownDayToOik(ws(), oik));

  std::ostringstream out, err;
  ASSERT_EQ(RunOikTool(box().Path("trelvo-oik"),
                       {"--ini", ws().paths().settings, "dump", "1:1:1", "15.03.2007"}, out, err),
            0)
      << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line per minute from 0:00 to 0:30, the value rising by 1 each minute from 10 to 40.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "15.03.2007 0:00\t10\tхранимое");
  EXPECT_EQ(lines[1], "15.03.2007 0:01\t11\tхранимое");
  EXPECT_EQ(lines[30], "15.03.2007 0:30\t40\tхранимое");
}

}  // namespace
}  // namespace trelvo
