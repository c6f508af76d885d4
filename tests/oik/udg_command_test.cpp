// UDG commands executed against the emulator seeded with hourly values, and
// their creation: what reaches the OIK, the history and the settings.
#include "oik/udg_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "oik/command_history.h"
#include "oik/create_udg_command.h"
#include "oik_fixture.h"

namespace trelvo {
namespace {

using testing::OikTest;

// Every test here seeds, commands and reads back this one address.
constexpr char kUdg[] = "1:2:9";
constexpr float X = kNoValueMarker;

class UdgCommandTest : public OikTest {
 protected:
  // Series 8 of the workspace options gets the same address before each test body runs.
  UdgCommandTest() { ws().options.series[8].address = kUdg; }

  // Values at whole hours of 14.03 … 17.03, value(day, hour), X for none: stored
  // ones up to now, forecasts after it, as a schedule transfer leaves them.
  template <typename F>
  void SeedHours(F value) {
    // Minutes since the epoch of the fixture clock, in the same unit as Minute(), so the seeded
    // minutes split at the clock's current minute.
    const int64_t now = clock().Now().ToSeconds() / 60;
    for (int day = 14; day <= 17; ++day) {
      for (int hour = 0; hour < 24; ++hour) Seed(Minute(hour, 0, day), value(day, hour), now);
    }
  }
  void Seed(int64_t minute, float v, int64_t now) {
    OikStore& store = oik().Store();
    // X becomes no value, so a seeded gap reads back as X from both slots.
    const std::optional<float> held = v == X ? std::nullopt : std::optional(v);
    // Each minute gets both a stored and a forecast put, one of them empty: at or before now the
    // value is stored, after it it is a forecast.
    store.PutStored(ParseTitAddress(kUdg), minute, minute <= now ? held : std::nullopt);
    store.PutForecast(ParseTitAddress(kUdg), minute, minute <= now ? std::nullopt : held);
  }
  void SeedFlat(float v) {
    SeedHours([v](int, int) { return v; });
  }

  // What the OIK answers for the minute: stored, else forecast, else X.
  float At(int hour, int minute, int day = 15) {
    const auto v = oik().Store().Read(ParseTitAddress(kUdg), Minute(hour, minute, day));
    return v.stored ? *v.stored : v.forecast.value_or(X);
  }

  static Utime T(int hour, int minute, int day = 15) {
    return *ToUtime(DateTime{2007, 3, day, hour, minute, 0});
  }

  bool Execute(UdgCommandKind kind, float value, Utime begin, Utime end) {
    return ExecuteUdgCommand(ws(), oik(), kUdg, begin, end, value, kind);
  }

  // Matches a whole log line exactly, not a substring.
  bool LogHas(const std::string& text) {
    const auto log = LogTexts();
    return std::find(log.begin(), log.end(), text) != log.end();
  }
};

// Flat 80, assign 50 over 10:00 … 11:00: the 60 minutes run from 80 down to 50, so 10:30 is (80 +
// 50) / 2 = 65, and 50 then holds to the end of today's 24-hour window.
TEST_F(UdgCommandTest, AssignValueRunsFromTheValueAtTheBeginToTheNewLevel) {
  SeedFlat(80);
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(10, 0), T(11, 0)));
  // The begin minute keeps the OIK's value there.
  EXPECT_EQ(At(10, 0), 80);
  EXPECT_EQ(At(10, 30), 65);
  EXPECT_EQ(At(11, 0), 50);
  EXPECT_EQ(At(17, 45), 50);
  EXPECT_EQ(At(0, 0, 16), 50);  // the window's last minute
  EXPECT_EQ(At(0, 1, 16), X);   // beyond it nothing was sent
  EXPECT_EQ(At(9, 59), X);      // nor before the begin
  EXPECT_TRUE(op().messages.empty());
  // The connection is closed after a success too.
  EXPECT_EQ(oik().open_connection_count(), 0u);
  EXPECT_TRUE(LogHas("Соединение установлено. Идет передача данных..."));
  EXPECT_EQ(ws().journal().StatusText(), "");
  EXPECT_EQ(op().progress.back(), 0);
  EXPECT_EQ(*std::max_element(op().progress.begin(), op().progress.end()), 150);
}

// Hourly 100 at 10:00 and 110 at 11:00 give the curve 102.5 at 10:15; no minute value is seeded
// there, so the command starts from the curve itself.
TEST_F(UdgCommandTest, FollowScheduleKeepsOrReturnsToTheCurve) {
  // Hour h holds 10 × h; at 10:15 the OIK holds 200 in one case.
  SeedHours([](int, int hour) { return 10.0f * hour; });
  ASSERT_TRUE(Execute(UdgCommandKind::kFollowSchedule, 0, T(10, 15), T(11, 15)));
  // Equal at the begin (no minute value there: the curve's own): the curve is
  // put back unchanged over the range and after it.
  EXPECT_EQ(At(10, 15), 102.5f);
  EXPECT_EQ(At(10, 45), 107.5f);
  EXPECT_EQ(At(11, 15), 112.5f);
  // 23:30 lies in the window's last hour, which holds record 23 (230) instead of running toward
  // 0:00's seeded 0.
  EXPECT_EQ(At(23, 30), 230);

  // With now given as 0 the minute goes into the forecast slot, so the OIK answers 200 at 12:15
  // instead of the curve's 122.5.
  Seed(Minute(12, 15), 200, 0);
  ASSERT_TRUE(Execute(UdgCommandKind::kFollowSchedule, 0, T(12, 15), T(13, 15)));
  EXPECT_EQ(At(12, 15), 200);
  // Halfway through the hour: 200 + (132.5 − 200) / 2 = 166.25.
  EXPECT_EQ(At(12, 45), 200 + (132.5f - 200) / 2);  // back to the curve linearly
  EXPECT_EQ(At(13, 15), 132.5f);
}

TEST_F(UdgCommandTest, FollowScheduleEqualAtTheBeginPutsTheCurveOverTheRange) {
  SeedHours([](int, int hour) { return 10.0f * hour; });
  ASSERT_TRUE(Execute(UdgCommandKind::kFollowSchedule, 0, T(10, 0), T(11, 0)));
  EXPECT_EQ(At(10, 0), 100);
  EXPECT_EQ(At(10, 30), 105);
  EXPECT_EQ(At(11, 0), 110);
}

TEST_F(UdgCommandTest, ShiftsMoveTheCurveFromTheEndOn) {
  struct Case {
    UdgCommandKind kind;
    float at_end, late;
  };
  for (const Case& k :
       {Case{UdgCommandKind::kShiftUp, 115, 235}, Case{UdgCommandKind::kShiftDown, 105, 225}}) {
    // Reseeded for each case, because the first case rewrote the values from 10:00 to the window's
    // end.
    SeedHours([](int, int hour) { return 10.0f * hour; });
    ASSERT_TRUE(Execute(k.kind, 5, T(10, 0), T(11, 0)));
    EXPECT_EQ(At(10, 0), 100);                    // the OIK's value at the begin
    EXPECT_EQ(At(10, 30), (100 + k.at_end) / 2);  // halfway
    EXPECT_EQ(At(11, 0), k.at_end);
    // The held last hour moves too: record 23 is 230, so 230 + 5 or 230 − 5.
    EXPECT_EQ(At(23, 0), k.late);
  }
}

// With begin equal to end there is no transition to run; only the new level from 10:20 to the
// window's end is put.
TEST_F(UdgCommandTest, ARangeOfOneMinuteOnlySetsTheNewLevel) {
  SeedFlat(80);
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(10, 20), T(10, 20)));
  EXPECT_EQ(At(10, 19), X);
  EXPECT_EQ(At(10, 20), 50);
  EXPECT_EQ(At(23, 59), 50);
}

TEST_F(UdgCommandTest, ARangeFromYesterdayUsesYesterdayAndToday) {
  SeedFlat(80);
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(23, 30, 14), T(0, 30)));
  EXPECT_EQ(At(23, 30, 14), 80);  // past minutes: stored values
  // 0:00 is halfway through the hour from 23:30 to 0:30: (80 + 50) / 2.
  EXPECT_EQ(At(0, 0), 65);        // the whole hour 23:30 … 0:30
  EXPECT_EQ(At(0, 30), 50);
  EXPECT_EQ(At(0, 0, 16), 50);  // 48 hours from yesterday's midnight
  EXPECT_EQ(At(23, 29, 14), X);
}

TEST_F(UdgCommandTest, ARangeIntoTomorrowUsesTodayAndTomorrow) {
  // The clock is moved before seeding, so minutes after 22:00 go into the forecast slot.
  clock().Set({2007, 3, 15, 22, 0, 0});
  SeedFlat(80);
  // An end past midnight takes today and tomorrow: 48 hours from 15.03 0:00, closing at 17.03
  // 0:00.
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(23, 30), T(0, 30, 16)));
  EXPECT_EQ(At(23, 30), 80);
  EXPECT_EQ(At(0, 0, 16), 65);
  EXPECT_EQ(At(0, 30, 16), 50);
  EXPECT_EQ(At(23, 59, 16), 50);
  EXPECT_EQ(At(0, 0, 17), 50);
  EXPECT_EQ(At(0, 1, 17), X);
}

// Only 13:00 of 15.03 has no value; every other hour is 80.
TEST_F(UdgCommandTest, UnusableHoursAreNeitherChangedNorSent) {
  SeedHours([](int day, int hour) { return day == 15 && hour == 13 ? X : 80.0f; });
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(12, 0), T(14, 30)));
  // 12:00 … 13:59 lean on the missing 13:00: the hour keeps its value, the
  // minutes stay without.
  EXPECT_EQ(At(12, 0), 80);
  EXPECT_EQ(At(12, 30), X);
  EXPECT_EQ(At(13, 59), X);
  // The transition spans 12:00 … 14:30, 150 minutes, and 14:00 is 120 of them in: 80 + (50 − 80) ×
  // 120 / 150 = 56.
  EXPECT_EQ(At(14, 0), 80 + (50 - 80) / 150.0f * 120);
  EXPECT_EQ(At(14, 30), 50);
  // The last hour of the window is held at 23:00 even when 24:00 differs.
  SeedHours([](int day, int hour) { return day == 16 && hour == 0 ? 0.0f : 80.0f; });
  // A one-minute shift of 1 at 15:00 sets the new level from there to 0:00 of 16.03.
  ASSERT_TRUE(Execute(UdgCommandKind::kShiftUp, 1, T(15, 0), T(15, 0)));
  EXPECT_EQ(At(23, 30), 81);
  // The window's last minute takes record 24 itself: 0 + 1.
  EXPECT_EQ(At(0, 0, 16), 1);
}

TEST_F(UdgCommandTest, ExchangeFailuresEndTheCommandAndCloseTheConnection) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Each case runs against kUdg unless it names another address.
    std::string address = kUdg;
  };
  const std::vector<Case> cases = {
      {"refused", [this] { oik().RefuseConnections(53); }},
      {"no answer", [this] { oik().LeaveTimeRequestsUnanswered(); }},
      {"bad address", [] {}, "1:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Faults and messages are reset so each case sees only its own failure.
    oik().ClearFaults();
    op().messages.clear();
    c.arrange();
    EXPECT_FALSE(ExecuteUdgCommand(ws(), oik(), c.address, T(10, 0), T(11, 0), 50,
                                   UdgCommandKind::kAssignValue));
    // Each kind of failure gives this same single message.
    EXPECT_EQ(op().messages, std::vector<std::string>{"Ошибка при обмене с сервером ОИК!"});
    EXPECT_TRUE(LogHas("ERR: ошибка при обмене с срвером"));
    EXPECT_EQ(ws().journal().StatusText(), "");
    EXPECT_EQ(op().progress.back(), 0);
    // No connection is left open after a failure.
    EXPECT_EQ(oik().open_connection_count(), 0u);
  }
}

TEST_F(UdgCommandTest, WithoutAServerNameSaysSoAndStillTries) {
  ws().options.server_name.clear();
  // The missing name is reported first; the exchange is still tried, and it fails.
  EXPECT_FALSE(Execute(UdgCommandKind::kAssignValue, 50, T(10, 0), T(11, 0)));
  EXPECT_EQ(op().messages,
            (std::vector<std::string>{"Не указано имя сервера (закладка \"Настройки\")",
                                      "Ошибка при обмене с сервером ОИК!"}));
}

TEST_F(UdgCommandTest, RefusedValuesAreCountedAndShownButTheCommandStands) {
  SeedFlat(80);
  // Counting this command's puts from one, a one-minute command at 11:00 puts minutes 660 … 1440;
  // the 780th is minute 660 + 779 = 1439, 23:59, so 23:59 and 0:00, two values, are refused with
  // code 29.
  oik().RefusePutsFrom(oik().puts_made() + 1 + 779, 29);  // all from 23:59 on
  ASSERT_TRUE(Execute(UdgCommandKind::kAssignValue, 50, T(11, 0), T(11, 0)));
  const std::string text =
      "Команда УДГ: ОИК не принял значений: 2, первое - на 15.03.2007 23:59:00 (код 29)";
  EXPECT_EQ(op().messages, std::vector<std::string>{text});
  EXPECT_TRUE(LogHas(text));
  // Values accepted before the refusal stay, and Execute still returns true.
  EXPECT_EQ(At(23, 58), 50);
}

// The creation of a command with a dialog that answers as given.
class CreateUdgCommandTest : public UdgCommandTest {
 protected:
  // The latest history begin the dialog was given, or none.
  std::optional<DateTime> seen_latest;
  bool dialog_shown = false;

  // The dialog stub records that it was shown and what it got, then answers with input;
  // std::nullopt acts as a cancelled dialog.
  bool Create(std::optional<UdgCommandInput> input,
              const std::vector<CommandHistoryRow>& rows = {}) {
    return CreateUdgCommand(ws(), oik(), rows, [&](const std::optional<DateTime>& latest) {
      dialog_shown = true;
      seen_latest = latest;
      return input;
    });
  }
  static UdgCommandInput Input(const char* begin = "15.03.2007 10:00",
                               const char* end = "15.03.2007 11:00") {
    return {UdgCommandKind::kAssignValue, "50", begin, end, "Иванов"};
  }
};

TEST_F(CreateUdgCommandTest, AnExecutedCommandIsRecordedWithItsOperator) {
  SeedFlat(80);
  // Set after seeding; the history row keeps minutes only, so 9:05:42 is written as 09:05.
  clock().Set({2007, 3, 15, 9, 5, 42});
  ASSERT_TRUE(Create(Input()));
  EXPECT_EQ(At(10, 30), 65);
  // The row holds the creation time, the kind's index (1 for assignment), begin, end, value and
  // operator, each followed by ';', and ends in CRLF.
  EXPECT_EQ(box().ReadCp1251("trelvo.all"),
            "15.03.2007 09:05;1;15.03.2007 10:00;15.03.2007 11:00;50;Иванов;\r\n");
  EXPECT_EQ(ws().settings().ReadText("UDG", "Cmd"), "1");
  EXPECT_EQ(ws().settings().ReadText("UDG", "Val"), "50");
  EXPECT_EQ(ws().settings().ReadText("FIO", "surname0"), "Иванов");
  // With no history rows the dialog gets no latest begin.
  EXPECT_FALSE(seen_latest);
}

TEST_F(CreateUdgCommandTest, AFailedExchangeRecordsNothing) {
  oik().RefuseConnections(53);
  EXPECT_FALSE(Create(Input()));
  // No history file is created when the exchange fails.
  EXPECT_FALSE(FileExists(ws().paths().history));
  // What the operator chose is kept for the next try.
  EXPECT_EQ(ws().settings().ReadText("FIO", "surname0"), "Иванов");
}

TEST_F(CreateUdgCommandTest, TheLatestBeginOfTheHistoryGoesToTheDialog) {
  const std::vector<CommandHistoryRow> rows = {{"", "", "15.03.2007 08:00", "", "", ""},
                                               {"", "", "15.03.2007 08:30", "", "", ""}};
  // The later of the two begins, 08:30, is passed on; a cancel writes no UDG setting, so the
  // default comes back.
  EXPECT_FALSE(Create(std::nullopt, rows));  // cancelled: nothing happens
  EXPECT_EQ(seen_latest, (DateTime{2007, 3, 15, 8, 30, 0}));
  EXPECT_EQ(ws().settings().ReadText("UDG", "Cmd", "none"), "none");

  dialog_shown = false;
  // A history begin that does not parse throws before the dialog is shown.
  EXPECT_THROW(Create(Input(), {{"", "", "вчера", "", "", ""}}), ConversionError);
  EXPECT_FALSE(dialog_shown);
}

TEST_F(CreateUdgCommandTest, AValueThatIsNoNumberStopsBeforeTheExchange) {
  UdgCommandInput input = Input();
  input.value_text = "5,,0";
  EXPECT_THROW(Create(input), ConversionError);
  // The conversion fails before any put, yet the typed value is already saved in the settings.
  EXPECT_EQ(oik().puts_made(), 0);
  EXPECT_EQ(ws().settings().ReadText("UDG", "Val"), "5,,0");
  EXPECT_FALSE(FileExists(ws().paths().history));
}

}  // namespace
}  // namespace trelvo
