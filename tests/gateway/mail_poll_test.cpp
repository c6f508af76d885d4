/*
 * Tests the POP3 client and the mail poll of an assembled gateway. Pop3ClientTest talks to a
 * Dovecot server, and is skipped when it does not start, or to a ScriptedPop3Server whose reply
 * for each command the test sets. MailPollTest writes a sandbox ini with one object and builds a
 * GatewayStation over a QueuedMainThread and ManualTimers. Timer ticks come only from
 * timers.Advance and time moves only with clock.AdvanceSeconds, so a test drives the gateway's
 * Start and Stop or calls PollMail directly. It then reads back the pane, the log, the day files,
 * the mailbox and GatewayStatus.
 */
#include "gateway/mail/mail_poll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/schedule/day_file.h"
#include "core/schedule/tit_address_table.h"
#include "core/startup_shutdown.h"
#include "gateway/gateway_control.h"
#include "gateway/gateway_station.h"
#include "gateway/mail/pop3_client.h"
#include "mail_test_support.h"
#include "support/mail_servers.h"
#include "support/manual_timers.h"
#include "support/queued_main_thread.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::DovecotServer;
using testing::Group;
using testing::Layout;
using testing::ManualTimers;
using testing::QueuedMainThread;
using testing::ScriptedPop3Server;
using testing::Values;
using testing::WorkstationFixture;

// A letter as a mail program sends it: header, empty line, body.
std::string Letter(const std::string& body, const std::string& header_lines = "") {
  // Any extra header lines go before the empty line that ends the header, and the body ends with a
  // line break.
  return "From: dispatch@example.org\nSubject: PPBR\n" + header_lines + "\n" + body + "\n";
}

// A layout 12355 letter for object 12 of 15.03.2007 whose points all hold value.
std::string LayoutLetter(int value) {
  // All 48 points hold the same value, so any time of day reads that value back and shows which
  // letter was imported last.
  return Letter(Layout("150307", Group("12", std::vector<std::string>(48, std::to_string(value)))));
}

TEST(Pop3ClientTest, FetchesLettersInOrderAsTheirText) {
  DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  // The body line starting with a dot is dot-stuffed by the server. RetrieveText must remove the
  // added dot and return lines ending in CRLF, without the header.
  server.AddLetter(Letter("first\n.dot at the start\nend"));
  server.AddLetter(
      Letter("a=3Db=\nc =3d\r\n=D0=E0", "Content-Transfer-Encoding: quoted-printable\n"));
  // The transfer-encoding header is matched regardless of case and may be folded onto a second
  // line. Letter 4 declares 8bit, so its "=3D" and soft break stay as sent.
  server.AddLetter(Letter("x=3Dy=\nz", "content-transfer-encoding:\n  Quoted-Printable\n"));
  server.AddLetter(Letter("x=3Dy=\nz", "Content-Transfer-Encoding: 8bit\n"));
  Pop3Client client(5000);
  client.Connect(server.Address(), DovecotServer::kLogin, DovecotServer::kPassword);
  ASSERT_EQ(client.Stat(), 4);
  EXPECT_EQ(client.RetrieveText(1), "first\r\n.dot at the start\r\nend");
  // "=3D" is "=", a soft break joins lines, bytes are read as Windows-1251.
  EXPECT_EQ(client.RetrieveText(2), "a=bc =\r\nРа");
  EXPECT_EQ(client.RetrieveText(3), "x=yz");
  EXPECT_EQ(client.RetrieveText(4), "x=3Dy=\r\nz");
  client.Quit();
  EXPECT_FALSE(client.connected());
  // Retrieving and quitting deletes nothing, so all four letters remain.
  EXPECT_EQ(server.LetterCount(), 4);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.Connect(server.Address(), DovecotServer::kLogin, "wrong"), Pop3Error);
  // The client's time-out is 5000 ms, so a rejected login must fail on the server's answer rather
  // than by waiting out the time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(client.connected());
}

TEST(Pop3ClientTest, ALargeLetterArrivesWhole) {
  ScriptedPop3Server server;
  // 20 MB in lines of 100 bytes, a few of them starting with a dot.
  std::string body;
  const std::string line(98, 'x');
  // Every thousandth line starts with a dot. The client removes one leading dot from each line, so
  // every line of the text is 98 'x' characters long.
  for (int i = 0; i < 200000; ++i) body += (i % 1000 == 0 ? "." : "") + line + "\r\n";
  server.Reply("RETR", "+OK\r\nSubject: big\r\n\r\n" + body + ".");
  body.clear();
  Pop3Client client(5000);
  client.Connect(server.Address(), "u", "p");
  const std::string text = client.RetrieveText(1);
  client.Quit();
  // 200000 lines of 98 bytes joined by 199999 CRLFs: the CRLF before the closing dot is not part
  // of the text.
  EXPECT_EQ(text.size(), 200000u * 98 + 199999u * 2);
  EXPECT_EQ(text.substr(0, 100), line + "\r\n");
}

TEST(Pop3ClientTest, ServerFieldTakesAPort) {
  // Without a port the default is 110. Blanks around the field are trimmed, and a port of 0 or a
  // non-numeric port throws Pop3Error.
  EXPECT_EQ(ParsePop3Address("mail.example.org").port, 110);
  const Pop3Address a = ParsePop3Address(" 127.0.0.1:2110 ");
  EXPECT_EQ(a.host, "127.0.0.1");
  EXPECT_EQ(a.port, 2110);
  EXPECT_THROW(ParsePop3Address("host:0"), Pop3Error);
  EXPECT_THROW(ParsePop3Address("host:pop3"), Pop3Error);
}

// The assembled program over a sandbox: object 12 (PPBR 1:1:1…3, PBR 2:1:1…3),
// mail checked at 9:05, when the test clock stands.
struct MailPollTest : ::testing::Test, WorkstationFixture {
  QueuedMainThread main_thread;
  ManualTimers timers;
  std::unique_ptr<GatewayStation> station;

  // The import lines are written before the closing MailDel=-1, so a test passing MailDel=0 puts
  // that line first.
  void Install(const std::string& server, const std::string& password,
               const std::string& import_lines = "") {
    box.WriteCp1251("trelvo.ini",
                    "[Server]\nName=oik\n[CurrentDate]\ndate2=15.03.2007\n"
                    "[Import]\nFileCheck=0\nMailCheck=-1\n" +
                        import_lines + "MailDel=-1\n");
    // The mail time 9:05 equals the test clock's time, so a time-of-day poll matches at once.
    WriteMailSettings(ws->settings(),
                      MailSettings{server, DovecotServer::kLogin, password, "9:05"});
    TitAddressTable(ws->settings().ini())
        .WriteTableAddr({TableAddrEntry::Split("A;12;1:1:1;1:1:2;1:1:3;2:1:1;2:1:2;2:1:3;")});
    StartUp(*ws);
    ws->active_page = Page::kGateway;
    station = std::make_unique<GatewayStation>(*ws, main_thread, timers);
    // A short time-out makes the silent-server fault fail quickly.
    station->mail_poll().set_timeout_ms(300);
  }
  MailPoll& poll() { return station->mail_poll(); }

  std::vector<std::string> Pane() {
    std::vector<std::string> out;
    for (const std::string& line : ws->journal().PaneLines(JournalPane::kMemIn))
      out.push_back(line.substr(line.find("] ") + 2));
    return out;
  }
  int PaneCount(const std::string& text) {
    const auto pane = Pane();
    return static_cast<int>(std::count(pane.begin(), pane.end(), text));
  }
  // The load series is column 2 of the stored PPBR day. Its row for 10:30 tells which letter's
  // values were written last.
  std::string StoredLoadAt1030() {
    DaySchedule day;
    ReadDayFile(DayFileName(ws->options.day_dir, "15.03.2007", ScheduleKind::kPpbr), day, '.');
    return day.Cell(2, DaySchedule::RowOfTime(10, 30));
  }
};

// With no PeriodCheck line the mail time is a time of day, so the timer ticks every 60000 ms and
// each tick checks the minute. The first tick happens at 9:05 and polls, fetching the three
// letters in order.
TEST_F(MailPollTest, TheGatewayStartTestsTheServerAndItsTimerImportsEveryLetter) {
  DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  Install(server.Address(), DovecotServer::kPassword);
  for (int value : {1, 2, 3}) server.AddLetter(LayoutLetter(value));
  ASSERT_TRUE(station->gateway().Start());
  EXPECT_TRUE(poll().armed());
  EXPECT_EQ(poll().interval_ms(), 60000);
  EXPECT_FALSE(station->gateway().watch().Watching());  // file import is off

  timers.Advance(60000);
  for (const char* line :
       {"Установлено соединение с почтовым сервером", "Идет проверка почтовых сообщений",
        "Количество новых писем: 3", "Обработано писем: 3"})
    EXPECT_EQ(PaneCount(line), 1) << line;
  // Imported in mailbox order: the last letter's values stay in the day file.
  EXPECT_EQ(StoredLoadAt1030(), "3");
  EXPECT_EQ(server.LetterCount(), 0);
  EXPECT_FALSE(ws->flags.mail_import_in_progress);
  const std::string log = box.ReadCp1251("trelvo.log");
  EXPECT_NE(log.find(" Host: " + server.Address() + ";  UserName: trelvo;  Password: ***"),
            std::string::npos);
  // The log line shows the password as ***, and the real password appears nowhere in the log.
  EXPECT_EQ(log.find(DovecotServer::kPassword), std::string::npos);

  // At a time of day the poll runs only within that minute.
  clock.AdvanceSeconds(60);
  timers.Advance(60000);
  EXPECT_EQ(PaneCount("Идет проверка почтовых сообщений"), 1);

  // Stop disarms the poll and leaves no active timer.
  station->gateway().Stop();
  EXPECT_FALSE(poll().armed());
  EXPECT_EQ(timers.Active(), 0u);
}

TEST_F(MailPollTest, WithoutMailDelTheLettersComeBackAndARefusedOneIsKeptOnlyWhenDeleted) {
  DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  Install(server.Address(), DovecotServer::kPassword, "MailDel=0\nPeriodCheck=0\n");
  server.AddLetter(LayoutLetter(7));
  server.AddLetter(Utf8ToCp1251(Letter("Просто письмо")));
  // With deletion off, each poll sees both letters, imports the layout letter and refuses the
  // plain one, so the counts double and nothing is removed or saved.
  poll().PollMail();
  poll().PollMail();
  EXPECT_EQ(PaneCount("Количество новых писем: 2"), 2);
  EXPECT_EQ(PaneCount("Обработано писем: 1"), 2);
  EXPECT_EQ(PaneCount("Письмо не содержит префикса \"//12355:\""), 2);
  EXPECT_EQ(server.LetterCount(), 2);
  EXPECT_FALSE(fs::exists(ws->options.day_dir + "Mail"));

  ws->import_settings.mail_del = true;
  // With deletion on, both letters are deleted and only the refused one is kept under the Mail
  // directory. Its name holds the clock's date and time (15.03.2007 09:05:00) and its mailbox
  // number, 2. The file keeps only the body.
  poll().PollMail();
  EXPECT_EQ(server.LetterCount(), 0);
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(ws->options.day_dir + "Mail"))
    kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].filename(), "letter-20070315-090500-2.txt");
  // ReadFile takes a path relative to the sandbox, so the sandbox directory prefix is cut off.
  EXPECT_EQ(Cp1251ToUtf8(box.ReadFile(kept[0].string().substr(box.dir().size()))), "Просто письмо");
  EXPECT_EQ(Pane().back(), "Обработано писем: 1");
  // The line before the final count names the path of the kept letter.
  EXPECT_NE(Pane()[Pane().size() - 2].find(kept[0].string()), std::string::npos);
}

TEST_F(MailPollTest, AWrongPasswordStopsTheStartAndFailsAPollAtOnce) {
  DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  Install(server.Address(), "wrong", "PeriodCheck=0\n");
  server.AddLetter(LayoutLetter(1));
  // The start tests the login first and throws StoppingError with the connection message. That
  // leaves the gateway stopped and the poll disarmed.
  try {
    station->gateway().Start();
    ADD_FAILURE() << "the start went on";
  } catch (const StoppingError& e) {
    EXPECT_STREQ(e.what(), "Не удалось соединиться с почтовым сервером");
  }
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_FALSE(poll().armed());

  // A direct poll with the wrong password writes the same message to the pane and the log and
  // leaves the letter on the server.
  poll().PollMail();
  EXPECT_EQ(Pane().back(), "Не удалось соединиться с почтовым сервером");
  EXPECT_NE(box.ReadCp1251("trelvo.log").find(" Не удалось соединиться с почтовым сервером"),
            std::string::npos);
  EXPECT_EQ(server.LetterCount(), 1);
}

TEST_F(MailPollTest, TimerIntervalsAndAStartThatFailsLaterLeavesNoTimer) {
  ScriptedPop3Server server;
  Install(server.Address(), "secret", "PeriodCheck=0\n");
  // "0:15:00" is a period of 900000 ms with one timer. "0:00:00" gives interval 0, which arms the
  // poll without starting any timer.
  const std::pair<const char*, int> periods[] = {{"0:15:00", 900000}, {"0:00:00", 0}};
  for (const auto& [time, interval] : periods) {
    ws->settings().WriteText("EMail", "Time", time);
    ASSERT_TRUE(station->gateway().Start());
    EXPECT_TRUE(poll().armed());
    EXPECT_EQ(poll().interval_ms(), interval);
    EXPECT_EQ(timers.Active(), interval > 0 ? 1u : 0u);
    station->gateway().Stop();
    EXPECT_EQ(timers.Active(), 0u);
  }
  // A mail time that is not a time throws ConversionError before anything is armed.
  ws->settings().WriteText("EMail", "Time", "полдень");
  EXPECT_THROW(station->gateway().Start(), ConversionError);
  EXPECT_FALSE(poll().armed());
  // The mail test passes, then the OIK server name is missing.
  ws->settings().WriteText("EMail", "Time", "0:15");
  ws->options.server_name = "";
  // After the mail test passes, an empty OIK server name makes the start fail. The test answers
  // the dialog this raises with OK, and the failed start must leave no armed poll and no timer.
  op.Answer(DialogButton::kOk);
  EXPECT_FALSE(station->gateway().Start());
  EXPECT_FALSE(poll().armed());
  EXPECT_EQ(timers.Active(), 0u);
}

TEST_F(MailPollTest, AFailureAfterLoginClosesDeletesNothingAndTheNextPollWorks) {
  ScriptedPop3Server server;
  Install(server.Address(), "secret", "PeriodCheck=0\n");
  const std::string letter = "+OK\r\nSubject: x\r\n\r\n" + Layout("150307", Group("12", Values(1)));
  struct Fault {
    const char* what;
    const char* command;
    std::string reply;
  };
  const Fault faults[] = {
      {"-ERR on STAT", "STAT", "-ERR mailbox locked"},
      {"a reply that breaks off inside RETR", "RETR",
       "+OK\r\nSubject: x\r\n\r\n//12355:x15" + std::string(ScriptedPop3Server::kBreak)},
      {"silence past the time-out", "RETR", ScriptedPop3Server::kSilence},
  };
  // The normal STAT and RETR replies are restored first, and then the fault replaces one command's
  // reply. Each failure must add exactly one error, clear the in-progress flag, close the
  // connection and send no DELE.
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    server.Reply("STAT", "+OK 2 100");
    server.Reply("RETR", letter + "\r\n.");
    server.Reply(f.command, f.reply);
    const int closed = server.ClosedConnections();
    const int errors = station->status().errors();
    poll().PollMail();
    EXPECT_EQ(station->status().errors(), errors + 1);
    EXPECT_FALSE(ws->flags.mail_import_in_progress);
    // The close is waited for rather than checked once, because the server may count it after
    // PollMail returns.
    EXPECT_TRUE(testing::WaitFor([&] { return server.ClosedConnections() == closed + 1; }));
    EXPECT_EQ(Pane()[Pane().size() - 2].rfind("Ошибка обмена с почтовым сервером: ", 0), 0u);
    EXPECT_EQ(Pane().back(), "Обработано писем: 0");
    for (const std::string& command : server.Commands()) EXPECT_NE(command.rfind("DELE", 0), 0u);
  }
  server.Reply("STAT", "+OK 2 100");
  server.Reply("RETR", letter + "\r\n.");
  poll().PollMail();
  EXPECT_EQ(Pane().back(), "Обработано писем: 2");
  const std::vector<std::string> commands = server.Commands();
  // A successful poll logs in, counts, fetches every letter, and only then deletes each one before
  // quitting.
  const std::vector<std::string> last(commands.end() - 8, commands.end());
  EXPECT_EQ(last, (std::vector<std::string>{"USER trelvo", "PASS secret", "STAT", "RETR 1",
                                            "RETR 2", "DELE 1", "DELE 2", "QUIT"}));
}

// The next poll falls on the timer's next tick: a period on from the start or the
// last tick; at a time of day, the tick within that minute, today or tomorrow.
TEST_F(MailPollTest, TheStatusTellsWhenTheMailIsCheckedNext) {
  ScriptedPop3Server server;
  server.Reply("STAT", "+OK 0 0");
  Install(server.Address(), "secret", "PeriodCheck=0\n");
  // With PeriodCheck=0, "0:15" is a period. Starting at 9:05 puts the next poll at 9:20, and the
  // tick at 9:20 moves it on to 9:35.
  ws->settings().WriteText("EMail", "Time", "0:15");
  const GatewayStatus& status = station->status();
  const auto next_line = [&] {
    return GatewayStatusLines(status, clock.Now(), StatusTextStyle::kPage)[2];
  };
  EXPECT_EQ(next_line(), "Почта не проверяется");
  ASSERT_TRUE(station->gateway().Start());
  EXPECT_EQ(status.next_mail_poll(), (DateTime{2007, 3, 15, 9, 20, 0}));
  clock.AdvanceSeconds(900);
  timers.Advance(900000);
  EXPECT_EQ(PaneCount("Количество новых писем: 0"), 1);
  EXPECT_EQ(next_line(), "Следующая проверка почты: 9:35");
  station->gateway().Stop();
  EXPECT_FALSE(status.next_mail_poll());

  // With PeriodCheck on, 9:30 is a time of day. Started at 9:20, the poll runs once at the tick
  // that falls in 9:30 and then names tomorrow's 9:30, with its date.
  ws->import_settings.period_check = true;
  ws->settings().WriteText("EMail", "Time", "9:30");
  ASSERT_TRUE(station->gateway().Start());  // at 9:20
  EXPECT_EQ(next_line(), "Следующая проверка почты: 9:30");
  for (int minute = 0; minute < 10; ++minute) {
    clock.AdvanceSeconds(60);
    timers.Advance(60000);
  }
  EXPECT_EQ(PaneCount("Количество новых писем: 0"), 2);
  EXPECT_EQ(next_line(), "Следующая проверка почты: 16.03.2007 9:30");
  station->gateway().Stop();
  EXPECT_EQ(next_line(), "Почта не проверяется");
}

// The last letter is shown by its sender with how its import ended; a refused
// letter and a poll that cannot log in count once each among the errors.
TEST_F(MailPollTest, TheStatusTellsTheLastLetterAndCountsRefusedLettersAndFailedPolls) {
  DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  Install(server.Address(), DovecotServer::kPassword, "PeriodCheck=0\n");
  const GatewayStatus& status = station->status();
  ASSERT_TRUE(station->gateway().Start());  // the gateway's connection carries the letters
  server.AddLetter(LayoutLetter(5));
  poll().PollMail();
  ASSERT_TRUE(status.last_letter());
  EXPECT_EQ(status.last_letter()->name, "dispatch@example.org");
  EXPECT_EQ(status.last_letter()->outcome, ImportOutcome::kLoaded);
  EXPECT_EQ(status.errors(), 0);

  // The sender is taken from the address in angle brackets, not from the display name. This
  // refused letter counts as the first error.
  server.AddLetter(Utf8ToCp1251("From: Диспетчер ОДУ <plan@odu.example>\nSubject: x\n\nПривет\n"));
  poll().PollMail();
  EXPECT_EQ(status.last_letter()->name, "plan@odu.example");
  EXPECT_EQ(status.last_letter()->outcome, ImportOutcome::kNotLoaded);
  EXPECT_EQ(status.errors(), 1);

  WriteMailSettings(ws->settings(),
                    MailSettings{server.Address(), DovecotServer::kLogin, "wrong", "9:05"});
  // The poll with the wrong password fails to log in and counts as the second error. No file has
  // been imported, since file import is off, so the last-file line reads none.
  poll().PollMail();
  // A period of 9:05 from the start at 9:05.
  EXPECT_EQ(GatewayStatusLines(status, clock.Now(), StatusTextStyle::kPage),
            (std::vector<std::string>{
                "Последний файл: нет",
                "Последнее письмо: от plan@odu.example, 15.03.2007 9:05 — не загружено",
                "Следующая проверка почты: 18:10", "Ошибок с запуска: 2"}));
  station->gateway().Stop();
}

}  // namespace
}  // namespace trelvo
