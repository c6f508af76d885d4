// What the window's edits do to the workstation: cells, "Очистить", the options page.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/schedule/schedule_editing.h"
#include "core/startup_shutdown.h"
#include "core/window_rules/guarded_action.h"
#include "core/window_rules/options_editing.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::WorkstationFixture;
constexpr auto kPbr = ScheduleKind::kPbr;
constexpr auto kPpbr = ScheduleKind::kPpbr;

// Gives each test a started workstation, the fixture's op for dialog answers and records, and a
// short alias w for it.
struct WindowEditingTest : ::testing::Test, WorkstationFixture {
  Workstation& w = *ws;
  void SetUp() override { StartUp(w); }
};

// Column 0 holds the time labels, and the other columns hold values.
TEST_F(WindowEditingTest, CellEditsEnableSaveAndMarkTheDayByTheirColumn) {
  struct Case {
    int column;
    const char* text;
    bool auto_save;
    bool day_edited;
  } cases[] = {
      {1, "5", true, true},     {3, "", true, true},    // any value edit, emptied ones too
      {0, "1:00", true, false},                         // a label with automatic saving on
      {0, "1:00", false, true}, {0, "", false, false},  // an emptied label never counts
  };
  // The edited flag and the save flag are reset before each case, so each check sees only that
  // case's edit.
  for (const auto& c : cases) {
    w.store.day_edited = false;
    w.SetSaveEnabled(false);
    w.options.auto_save = c.auto_save;
    EditScheduleCell(w, kPpbr, c.column, 7, c.text);
    EXPECT_EQ(w.Day(kPpbr).Cell(c.column, 7), c.text);
    EXPECT_EQ(w.store.day_edited, c.day_edited) << c.column << " \"" << c.text << "\"";
    // Saving is enabled by every cell edit, even those that do not mark the day as edited.
    EXPECT_TRUE(w.save_enabled());
  }
}

TEST_F(WindowEditingTest, ClearEmptiesTheDayOfThePageShown) {
  w.Day(kPbr).Cell(1, 1) = "1";
  w.Day(kPpbr).Cell(1, 1) = "2";
  w.Day(kPpbr).Cell(4, 49) = "3";
  // ClearShownDay picks the PPBR day for any page but PBR, so the question names the PPBR date.
  w.active_page = Page::kOptions;  // any page but PBR means PPBR
  w.Day(kPpbr).SetDateText("16.03.2007");
  // The queued No answer makes ClearShownDay return false and leaves the cells and the save flag
  // unchanged.
  op.Answer(DialogButton::kNo);
  EXPECT_FALSE(ClearShownDay(w));
  ASSERT_EQ(op.questions.size(), 1u);
  EXPECT_EQ(op.questions[0].text, "Очистить график за 16.03.2007?");
  EXPECT_EQ(op.questions[0].buttons, DialogButtons::kYesNo);
  EXPECT_EQ(w.Day(kPpbr).Cell(1, 1), "2");
  EXPECT_FALSE(w.save_enabled());

  // With Yes, every value cell of the PPBR day is emptied, the far corner (4, 49) included, while
  // the PBR day is untouched. The time labels are written again, so row 2 reads "0:30". Saving is
  // enabled but the day is not marked as edited.
  op.Answer(DialogButton::kYes);
  EXPECT_TRUE(ClearShownDay(w));
  EXPECT_EQ(w.Day(kPbr).Cell(1, 1), "1");
  EXPECT_EQ(w.Day(kPpbr).Cell(1, 1), "");
  EXPECT_EQ(w.Day(kPpbr).Cell(4, 49), "");
  EXPECT_EQ(w.Day(kPpbr).Cell(0, 2), "0:30");
  EXPECT_TRUE(w.save_enabled());
  EXPECT_FALSE(w.store.day_edited);
}

TEST_F(WindowEditingTest, SeriesNamesHeadTheirGridColumnsAtOnce) {
  // Series 6 heads PPBR column 2 and series 1 heads PBR column 1. Series numbers start at 1, while
  // options.series is indexed from 0.
  EditSeriesName(w, 6, "Нагрузка");
  EXPECT_EQ(w.Day(kPpbr).Cell(2, 0), "Нагрузка");
  EditSeriesName(w, 1, "Минимум");
  EXPECT_EQ(w.Day(kPbr).Cell(1, 0), "Минимум");
  // Series 9 changes only the options: no column of either grid takes its name.
  EditSeriesName(w, 9, "УДГ станции");  // the UDG row heads nothing
  EXPECT_EQ(w.options.series[8].name, "УДГ станции");
  for (int c = 1; c <= 4; ++c) {
    EXPECT_NE(w.Day(kPbr).Cell(c, 0), "УДГ станции");
    EXPECT_NE(w.Day(kPpbr).Cell(c, 0), "УДГ станции");
  }
  EditSeriesAddress(w, 4, "12:3:45");
  EXPECT_EQ(w.options.series[3].address, "12:3:45");
  EXPECT_TRUE(w.save_enabled());
  // Nothing reaches the file before SaveSettings.
  EXPECT_EQ(w.settings().ReadText("Names", "Series6"), "");
  // Names are written under [Names] SeriesN and addresses under [Address] SeriesN.
  SaveSettings(w);
  EXPECT_EQ(w.settings().ReadText("Names", "Series6"), "Нагрузка");
  EXPECT_EQ(w.settings().ReadText("Address", "Series4"), "12:3:45");
}

TEST_F(WindowEditingTest, DayDirectoryGetsItsSlashAndIgnoresAnEmptyField) {
  const std::string before = w.options.day_dir;
  // An empty field changes neither the directory nor the save flag. Otherwise a trailing slash is
  // added only when the path lacks one.
  EditDayDirectory(w, "");
  EXPECT_EQ(w.options.day_dir, before);
  EXPECT_FALSE(w.save_enabled());
  EditDayDirectory(w, "/srv/dg");
  EXPECT_EQ(w.options.day_dir, "/srv/dg/");
  EditDayDirectory(w, "/srv/dg2/");
  EXPECT_EQ(w.options.day_dir, "/srv/dg2/");
  EXPECT_TRUE(w.save_enabled());
}

// RunGuarded returns false on any exception and shows it through op.errors with a final period. A
// FileError keeps its own text, and any other std::exception gets the internal-error prefix.
TEST_F(WindowEditingTest, GuardedActionsShowTheirErrorAndTheProgramGoesOn) {
  EXPECT_TRUE(RunGuarded(op, [] {}));
  EXPECT_FALSE(RunGuarded(op, [] { throw FileError("Не удалось записать файл /x: Нет места"); }));
  EXPECT_FALSE(RunGuarded(op, [] { throw std::runtime_error("boom"); }));
  ASSERT_EQ(op.errors.size(), 2u);
  EXPECT_EQ(op.errors[0], "Не удалось записать файл /x: Нет места.");
  EXPECT_EQ(op.errors[1], "Внутренняя ошибка программы: boom.");
}

}  // namespace
}  // namespace trelvo
