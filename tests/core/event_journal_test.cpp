/*
 * Checks EventJournal, which stamps each text with the fixed test clock and writes it to a log
 * file, puts headline texts on the operator's status bar, and keeps lines for the in-memory panes.
 * A text that begins with a space is a detail line and goes to the log only. The tests pin the
 * log's CRLF endings, the pane size limit, what survives a log that cannot be opened, and how
 * embedded line breaks and over-long texts are flattened and cut.
 */
#include "core/event_journal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sandbox.h"
#include "support/test_operator.h"

namespace trelvo {
namespace {

using testing::Sandbox;
using testing::TestClock;
using testing::TestOperator;

// Members are built in declaration order, so the journal receives the sandbox path, the clock and
// the operator after they exist. The clock is frozen, so every stamp in these tests shows the same
// minute and second.
struct JournalTest : ::testing::Test {
  Sandbox box;
  TestClock clock{{2007, 3, 15, 9, 5, 30}};
  TestOperator op;
  EventJournal journal{box.Path("trelvo.log"), clock, op};
};

TEST_F(JournalTest, DetailLinesGoToTheLogOnlyHeadlinesAlsoToTheStatusBar) {
  box.WriteCp1251("trelvo.log", "earlier line\n");
  // The leading space marks a detail line, so the status bar stays empty. The stamp already ends
  // in one space, which is why the log shows two spaces before this text.
  journal.WriteJournal(" Обработано писем: 2");
  EXPECT_EQ(op.status, "");
  journal.WriteJournal("Соединение установлено");
  EXPECT_EQ(op.status, "Соединение установлено");
  EXPECT_EQ(journal.StatusText(), "Соединение установлено");
  EXPECT_EQ(box.ReadCp1251("trelvo.log"),
            "earlier line\r\n"
            "[15.03 09:05]  Обработано писем: 2\r\n"
            "[15.03 09:05] Соединение установлено\r\n");
  // Log writes leave the panes untouched.
  EXPECT_TRUE(journal.PaneLines(JournalPane::kMemIn).empty());
}

TEST_F(JournalTest, PaneLinesCarryTheTimeOfDay) {
  journal.AddPaneLine(JournalPane::kMemOut, "Передача");
  ASSERT_EQ(journal.PaneLines(JournalPane::kMemOut).size(), 1u);
  EXPECT_EQ(journal.PaneLines(JournalPane::kMemOut)[0], "[9:05:30] Передача");
  // Pane lines stay in memory, so adding one does not create the log file.
  EXPECT_FALSE(std::filesystem::exists(box.Path("trelvo.log")));
  journal.ClearPane(JournalPane::kMemOut);
  EXPECT_TRUE(journal.PaneLines(JournalPane::kMemOut).empty());
}

TEST_F(JournalTest, APaneOverTheLimitIsClearedAtTheNextWrite) {
  for (size_t i = 0; i < EventJournal::kPaneLimit; ++i) {
    journal.AddPaneLine(JournalPane::kMemIn, "x");
    journal.AddPaneLine(JournalPane::kMemOut, "y");
  }
  // After the loop both panes hold exactly kPaneLimit lines, and only kMemOut goes one over.
  journal.AddPaneLine(JournalPane::kMemOut, "one too many");
  // The trim happens inside WriteJournal, not AddPaneLine. Only a pane past the limit is replaced,
  // by a single notice stamped with the clock time.
  journal.WriteJournal(" trim now");
  EXPECT_EQ(journal.PaneLines(JournalPane::kMemIn).size(), EventJournal::kPaneLimit);
  ASSERT_EQ(journal.PaneLines(JournalPane::kMemOut).size(), 1u);
  EXPECT_EQ(journal.PaneLines(JournalPane::kMemOut)[0],
            "[9:05:30] Предыдущие записи удалены. Данные в log-файле.");
}

TEST_F(JournalTest, ALogThatCannotBeOpenedLosesTheLineAndNothingElse) {
  // A directory where the log should be: opening it for writing fails even as root.
  std::filesystem::create_directory(box.Path("trelvo.log"));
  journal.AddPaneLine(JournalPane::kMemIn, "a");
  // The log path is a directory, yet the headline still reaches the status bar and no exception
  // escapes.
  journal.WriteJournal("Заголовок");
  EXPECT_EQ(op.status, "Заголовок");
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("trelvo.log")));
}

TEST_F(JournalTest, ALineBreakInsideATextCannotForgeAnotherLine) {
  // The \n inside the text becomes a space, so the stamp-like fragment stays inside the first
  // line.
  journal.WriteJournal(" Обнаружен новый файл \"a\n[15.03 09:05] Соединение\"");
  journal.WriteJournal(" Передача выполнена успешно.\r\n");
  // A CRLF at the very end of a text is kept, and the journal's own CRLF follows it, leaving an
  // empty line.
  EXPECT_EQ(box.ReadCp1251("trelvo.log"),
            "[15.03 09:05]  Обнаружен новый файл \"a [15.03 09:05] Соединение\"\r\n"
            "[15.03 09:05]  Передача выполнена успешно.\r\n\r\n");
}

TEST_F(JournalTest, ALongTextIsCutToOneLineOf2048Characters) {
  journal.WriteJournal(" " + std::string(5000, 'z'));
  const std::string log = box.ReadFile("trelvo.log");
  // The 5000 characters plus the stamp are cut so that the whole line, stamp and CRLF included, is
  // exactly kMaxLogLine bytes and still ends in CRLF.
  EXPECT_EQ(log.size(), EventJournal::kMaxLogLine);
  EXPECT_EQ(log.substr(log.size() - 3), "z\r\n");
}

}  // namespace
}  // namespace trelvo
