// The command history file and the operator list in [FIO].
#include "oik/command_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "oik/operator_list.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::WorkstationFixture;

class CommandHistoryTest : public ::testing::Test {
 protected:
  // Writes one six-field command (written time, kind, begin, end, value, operator) and returns
  // SaveCommand's success. Kind "1" loads back as "Присвоить значение".
  bool Save(const char* begin, const char* name = "Петров", const char* kind = "1") {
    return SaveCommand(f_.op, path_,
                       {"15.03.2007 09:05", kind, begin, "15.03.2007 12:00", "5,5", name});
  }
  std::string File() { return f_.box.ReadCp1251("trelvo.all"); }

  WorkstationFixture f_;
  // Declared after f_ so that f_ is built first; the initializer reads f_.paths.
  std::string path_ = f_.paths.history;
};

TEST_F(CommandHistoryTest, KeepsTheLatestBeginFirstAndCommandsWithTheSameBegin) {
  ASSERT_TRUE(Save("15.03.2007 10:00", "А"));
  ASSERT_TRUE(Save("15.03.2007 11:00", "Б"));
  ASSERT_TRUE(Save("14.03.2007 23:30", "В"));
  ASSERT_TRUE(Save("15.03.2007 10:00", "Г"));  // same begin as "А": both kept
  // Lines are ordered by begin, latest first. "Г" has the same begin as "А" and lands after it.
  // Every line ends with ";\r\n".
  EXPECT_EQ(File(),
            "15.03.2007 09:05;1;15.03.2007 11:00;15.03.2007 12:00;5,5;Б;\r\n"
            "15.03.2007 09:05;1;15.03.2007 10:00;15.03.2007 12:00;5,5;А;\r\n"
            "15.03.2007 09:05;1;15.03.2007 10:00;15.03.2007 12:00;5,5;Г;\r\n"
            "15.03.2007 09:05;1;14.03.2007 23:30;15.03.2007 12:00;5,5;В;\r\n");
  // Windows-1251 on disk.
  EXPECT_NE(f_.box.ReadFile("trelvo.all").find("\xC1;\r\n"), std::string::npos);

  const CommandHistory history = LoadCommandHistory(path_);
  EXPECT_TRUE(history.complete);
  // Loading keeps the four rows in file order and turns kind "1" into its text.
  ASSERT_EQ(history.rows.size(), 4u);
  EXPECT_EQ(history.rows[0],
            (CommandHistoryRow{"15.03.2007 09:05", "Присвоить значение", "15.03.2007 11:00",
                               "15.03.2007 12:00", "5,5", "Б"}));
  EXPECT_EQ(LatestBegin(history.rows), (DateTime{2007, 3, 15, 11, 0, 0}));
  // CompareCommandsByBegin works on raw lines through their third field; equal begins compare
  // false.
  EXPECT_TRUE(CompareCommandsByBegin(";;15.03.2007 11:00;", ";;15.03.2007 10:00;"));
  EXPECT_FALSE(CompareCommandsByBegin(";;15.03.2007 10:00;", ";;15.03.2007 10:00;"));
}

TEST_F(CommandHistoryTest, NoFileIsAnEmptyHistoryWithoutALimit) {
  const CommandHistory history = LoadCommandHistory(path_);
  EXPECT_TRUE(history.complete);
  EXPECT_TRUE(history.rows.empty());
  // With no file, LatestBegin returns an empty value, so no begin limits a new command.
  EXPECT_FALSE(LatestBegin(history.rows));
}

TEST_F(CommandHistoryTest, ALoadStopsAtAKindThatIsNoNumber) {
  f_.box.WriteCp1251("trelvo.all",
                     "a;0;15.03.2007 10:00;b;1;И;\n"
                     "a;7;15.03.2007 09:00;b;1;И;\n"  // a number that is no kind
                     "\n"                             // an empty line is skipped
                     "a;x;15.03.2007 08:00;b;1;И;\n"
                     "a;1;15.03.2007 07:00;b;1;И;\n");
  const CommandHistory history = LoadCommandHistory(path_);
  // The "x" line stops the load and clears complete, so the 07:00 line after it is lost too. Kind
  // 7 keeps its row with an empty kind text, and the empty line counts for nothing.
  EXPECT_FALSE(history.complete);
  ASSERT_EQ(history.rows.size(), 2u);
  EXPECT_EQ(history.rows[0][1], "Идти по графику");
  EXPECT_EQ(history.rows[1][1], "");
  EXPECT_EQ(history.rows[1][2], "15.03.2007 09:00");
}

TEST_F(CommandHistoryTest, AFailedWriteLeavesThePreviousFileWhole) {
  ASSERT_TRUE(Save("15.03.2007 10:00"));
  const std::string before = f_.box.ReadFile("trelvo.all");
  {
    // Caps files at 10 bytes more than the current one; the rewritten file with a second line
    // needs more, so the write fails.
    testing::FileSizeLimit limit(static_cast<long>(before.size()) + 10);
    EXPECT_FALSE(Save("15.03.2007 11:00"));
  }
  // The failed save leaves the earlier file byte for byte, and one message names the path.
  EXPECT_EQ(f_.box.ReadFile("trelvo.all"), before);
  EXPECT_EQ(f_.op.messages,
            std::vector<std::string>{"Не удается сохранить команду!(" + path_ + ")"});

  // A begin in the file that is no date-time refuses the save the same way.
  f_.box.WriteCp1251("trelvo.all", "a;1;когда-то;b;1;И;\n");
  EXPECT_FALSE(Save("15.03.2007 11:00"));
  EXPECT_EQ(File(), "a;1;когда-то;b;1;И;\r\n");
  // The unreadable begin gives the same message a second time.
  EXPECT_EQ(f_.op.messages.size(), 2u);
  // LatestBegin throws rather than skipping a begin it cannot parse.
  EXPECT_THROW(LatestBegin({{"", "", "когда-то", "", "", ""}}), ConversionError);
}

TEST_F(CommandHistoryTest, OperatorsAreRememberedOnceByExactName) {
  SettingsFile& s = f_.ws->settings();
  RememberOperator(s, "Иванов И.И.");
  RememberOperator(s, "Иванов И.И.");
  // Names are matched exactly, so a repeat is ignored but a change of letter case is stored.
  RememberOperator(s, "иванов и.и.");  // other letter case: a new entry
  EXPECT_EQ(LoadOperatorList(s), (std::vector<std::string>{"Иванов И.И.", "иванов и.и."}));
  // The second stored name lands in surname1.
  EXPECT_EQ(s.ReadText("FIO", "surname1"), "иванов и.и.");
}

TEST_F(CommandHistoryTest, ANewOperatorNeverOverwritesAKeyLeftAfterKeysWereRemoved) {
  // surname0 and surname1 removed by hand: two keys are left, one of them surname2.
  f_.box.WriteCp1251("trelvo.ini", "[FIO]\nsurname2=Петров\nsurname3=Сидоров\n");
  SettingsFile& s = f_.ws->settings();
  RememberOperator(s, "Иванов");
  RememberOperator(s, "Кузнецов");
  EXPECT_EQ(LoadOperatorList(s),
            (std::vector<std::string>{"Петров", "Сидоров", "Иванов", "Кузнецов"}));
  // New names go after the highest key left (surname3), not into the freed surname0 and surname1.
  EXPECT_EQ(s.ReadText("FIO", "surname4"), "Иванов");
  EXPECT_EQ(s.ReadText("FIO", "surname5"), "Кузнецов");
}

}  // namespace
}  // namespace trelvo
