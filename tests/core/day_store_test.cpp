/*
 * Tests the day store over a Workstation fixture started from an ini whose two dates are both
 * 15.03.2007. It covers the state after start, date switches with automatic saving or with the
 * save question, page routing, import target switching, clearing, and failed saves or loads that
 * keep the current day.
 */
#include "core/schedule/day_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "core/schedule/day_file.h"
#include "core/startup_shutdown.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::WorkstationFixture;
constexpr auto kPbr = ScheduleKind::kPbr;
constexpr auto kPpbr = ScheduleKind::kPpbr;

struct DayStoreTest : ::testing::Test, WorkstationFixture {
  Workstation& w = *ws;
  void SetUp() override {
    // Written before StartUp so that the start reads these dates.
    box.WriteCp1251("trelvo.ini", "[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n");
    StartUp(w);
  }
  std::string DayPath(const char* date, ScheduleKind kind) {
    return DayFileName(paths.default_data, date, kind);
  }
  // The operator types a value and picks another date in the PBR date control.
  void EditAndPick(const char* date) {
    w.Day(kPbr).Cell(1, 1) = "7";
    w.store.day_edited = true;
    w.SetSaveEnabled(true);
    SetDateControlText(w, kPbr, date);
  }
};

TEST_F(DayStoreTest, StartsOnTheStoredDatesWithEmptyDaysAndLabels) {
  EXPECT_EQ(w.Day(kPbr).DateText(), "15.03.2007");
  EXPECT_EQ(w.RememberedDate(kPpbr), "15.03.2007");
  // Column 0 holds the half-hour labels; row 49 is the end of the day, labelled "0:00" again.
  EXPECT_EQ(w.Day(kPbr).Cell(0, 1), "0:00");
  EXPECT_EQ(w.Day(kPbr).Cell(0, 48), "23:30");
  EXPECT_EQ(w.Day(kPbr).Cell(0, 49), "0:00");
  EXPECT_EQ(w.Day(kPpbr).Cell(2, 0), "График 6");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "");
  EXPECT_FALSE(w.save_enabled());
}

TEST_F(DayStoreTest, AutomaticSavingWritesTheDayLeftAndLoadsTheNewOne) {
  DaySchedule next;
  next.Cell(2, 5) = "3.5";
  // The new day's file holds "3.5", which must show as "3,5" after the load.
  WriteDayFile(DayPath("16.03.2007", kPbr), next, "16.03.2007");
  w.options.auto_save = true;
  EditAndPick("16.03.2007");
  EXPECT_TRUE(op.questions.empty());
  DaySchedule saved;
  ReadDayFile(DayPath("15.03.2007", kPbr), saved, ',');
  EXPECT_EQ(saved.Cell(1, 1), "7");
  // The ini's date1 still holds the start date; the switch moves only the remembered date.
  EXPECT_EQ(w.settings().ReadText("CurrentDate", "date1"), "15.03.2007");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "");
  EXPECT_EQ(w.Day(kPbr).Cell(2, 5), "3,5");
  EXPECT_EQ(w.Day(kPbr).DateText(), "16.03.2007");
  EXPECT_EQ(w.RememberedDate(kPbr), "16.03.2007");
}

TEST_F(DayStoreTest, TheSaveQuestionDecidesWhenAutomaticSavingIsOff) {
  w.options.auto_save = false;

  op.Answer(DialogButton::kNo);
  EditAndPick("16.03.2007");
  ASSERT_EQ(op.questions.size(), 1u);
  EXPECT_EQ(op.questions[0].text, "Сохранить изменения за 15.03.2007 ?");
  EXPECT_EQ(op.questions[0].buttons, DialogButtons::kYesNoCancel);
  EXPECT_FALSE(std::filesystem::exists(DayPath("15.03.2007", kPbr)));
  EXPECT_FALSE(w.store.day_edited);

  // Cancel puts the date control back on 16.03.2007 and keeps the day and its edit unsaved.
  op.Answer(DialogButton::kCancel);
  EditAndPick("17.03.2007");
  EXPECT_EQ(w.DateControl(kPbr), "16.03.2007");
  EXPECT_EQ(w.Day(kPbr).DateText(), "16.03.2007");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "7");
  EXPECT_FALSE(std::filesystem::exists(DayPath("16.03.2007", kPbr)));

  op.Answer(DialogButton::kYes);
  // day_edited is still set after the cancel, so this switch asks the third question, answered
  // Yes.
  SetDateControlText(w, kPbr, "18.03.2007");
  EXPECT_TRUE(std::filesystem::exists(DayPath("16.03.2007", kPbr)));
  EXPECT_EQ(w.RememberedDate(kPbr), "18.03.2007");

  // Nothing edited since: no question, the day is saved.
  SetDateControlText(w, kPbr, "19.03.2007");
  EXPECT_EQ(op.questions.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(DayPath("18.03.2007", kPbr)));
}

TEST_F(DayStoreTest, RoutingFollowsThePageUnlessAnImportHoldsATarget) {
  struct Case {
    Page page;
    bool gateway;
    bool importing;
    std::optional<ScheduleKind> target;
    ScheduleKind expected;
  };
  // A target wins only while the gateway runs or an import is in progress; the options page and
  // the gateway page route to PPBR, and the last case's target is ignored.
  const Case cases[] = {
      {Page::kPbr, false, false, std::nullopt, kPbr},
      {Page::kPpbr, false, false, std::nullopt, kPpbr},
      {Page::kOptions, false, false, std::nullopt, kPpbr},
      {Page::kGateway, true, false, std::nullopt, kPpbr},
      {Page::kGateway, true, false, kPbr, kPbr},
      {Page::kPpbr, false, true, kPbr, kPbr},
      {Page::kPbr, false, false, kPpbr, kPbr},
  };
  for (const Case& c : cases) {
    w.active_page = c.page;
    w.flags.gateway_running = c.gateway;
    w.store.import_in_progress = c.importing;
    w.store.import_target = c.target;
    EXPECT_EQ(RoutedKind(w), c.expected) << PageName(c.page);
  }
}

// During an import, the target moves to the new date and is cleared rather than loaded, after the
// day left is saved under its own date; the other kind is untouched.
TEST_F(DayStoreTest, AnImportSwitchesItsTargetWithoutLoadingTheNewDay) {
  DaySchedule next;
  next.Cell(1, 1) = "old";
  WriteDayFile(DayPath("16.03.2007", kPpbr), next, "16.03.2007");
  w.active_page = Page::kPbr;
  w.Day(kPpbr).Cell(1, 1) = "left";
  w.store.import_in_progress = true;
  BringImportTargetToDay(w, kPpbr, "16.03.2007");
  EXPECT_EQ(w.Day(kPpbr).DateText(), "16.03.2007");
  EXPECT_EQ(w.Day(kPpbr).Cell(1, 1), "");  // cleared, not loaded
  EXPECT_EQ(w.Day(kPbr).DateText(), "15.03.2007");
  DaySchedule saved;
  ReadDayFile(DayPath("15.03.2007", kPpbr), saved, ',');
  EXPECT_EQ(saved.Cell(1, 1), "left");
  w.Day(kPpbr).Cell(1, 1) = "again";
  BringImportTargetToDay(w, kPpbr, "16.03.2007");  // same date: cleared
  EXPECT_EQ(w.Day(kPpbr).Cell(1, 1), "");
}

// Clearing empties row 49 as well but keeps the time labels and the headings.
TEST_F(DayStoreTest, ClearDayEmptiesRow49Too) {
  w.Day(kPbr).Cell(3, 49) = "1";
  w.Day(kPbr).Cell(3, 1) = "1";
  ClearDay(w, kPbr);
  EXPECT_EQ(w.Day(kPbr).Cell(3, 49), "");
  EXPECT_EQ(w.Day(kPbr).Cell(3, 1), "");
  EXPECT_EQ(w.Day(kPbr).Cell(0, 1), "0:00");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 0), "График 1");
}

TEST_F(DayStoreTest, AFailedSaveKeepsTheDayUnderItsOwnDate) {
  // Saving into a missing directory throws, and the day, the date control and the remembered date
  // all stay on 15.03.2007.
  w.options.day_dir = box.Path("missing/");
  w.Day(kPbr).Cell(1, 1) = "7";
  EXPECT_THROW(SetDateControlText(w, kPbr, "16.03.2007"), FileError);
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "7");
  EXPECT_EQ(w.Day(kPbr).DateText(), "15.03.2007");
  EXPECT_EQ(w.DateControl(kPbr), "15.03.2007");
  EXPECT_EQ(w.RememberedDate(kPbr), "15.03.2007");
}

TEST_F(DayStoreTest, ABrokenNewDayFileIsNeitherShownNorOverwritten) {
  // A new day file that does not convert leaves everything on the old date; saving afterwards
  // writes only the old day and leaves the broken file's bytes unchanged.
  box.WriteCp1251("Data/16_03_2007(1).txt", "bad\n1\n");
  const std::string broken_bytes = box.ReadFile("Data/16_03_2007(1).txt");
  w.Day(kPbr).Cell(1, 1) = "7";
  EXPECT_THROW(SetDateControlText(w, kPbr, "16.03.2007"), ConversionError);
  EXPECT_EQ(w.RememberedDate(kPbr), "15.03.2007");
  EXPECT_EQ(w.DateControl(kPbr), "15.03.2007");
  EXPECT_EQ(w.Day(kPbr).DateText(), "15.03.2007");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "7");
  SaveDay(w, kPbr);
  DaySchedule left;
  ReadDayFile(DayPath("15.03.2007", kPbr), left, ',');
  EXPECT_EQ(left.Cell(1, 1), "7");
  EXPECT_EQ(box.ReadFile("Data/16_03_2007(1).txt"), broken_bytes);
}

}  // namespace
}  // namespace trelvo
