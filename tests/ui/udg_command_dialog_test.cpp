// The command dialog "График УДГ" and the UDG page: the dialog's fields and
// checks driven on the real widgets, and a command created from the window.
#include "ui/udg_command_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>

#include "oik/oik_store.h"
#include "ui/udg_page.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;

// Each test builds a TForm2 on the workstation, with an optional latest time and the main window
// as parent.
struct UdgDialogTest : WindowFixture {
  std::unique_ptr<ui::TForm2> dialog;

  void TearDown() override {
    dialog.reset();
    WindowFixture::TearDown();
  }

  // The program starts only if no window exists yet. The ini text therefore takes effect only on
  // the first Open or after Close; later calls reuse the running program and its settings.
  void Open(std::optional<DateTime> latest = std::nullopt, const std::string& ini = "") {
    dialog.reset();
    if (!form) Start(ini);
    dialog = std::make_unique<ui::TForm2>(*ws, latest, form.get());
    dialog->show();
    // The dialog must be the active window so that key and focus events typed by the tests reach
    // its fields.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  template <typename T>
  T* In(const char* name) {
    // A missing widget is reported without ending the test, and null is returned.
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QDateEdit* BeginDate() { return In<QDateEdit>("DateTimePicker1"); }
  QDateEdit* EndDate() { return In<QDateEdit>("DateTimePicker2"); }
  QLineEdit* BeginTime() { return In<QLineEdit>("MaskEdit1"); }
  QLineEdit* EndTime() { return In<QLineEdit>("MaskEdit2"); }
  QComboBox* Name() { return In<QComboBox>("ComboBox1"); }

  // Fills the range and the name as the operator would; day 15 is today.
  void Fill(int begin_day, const char* begin, int end_day, const char* end,
            const char* name = "Иванов") {
    // The end is parked far ahead so that setting the begin date never pulls it along; the end is
    // then set last. For example, Fill(16,"09:06",16,"09:06") leaves the range as 16.03 09:06 to
    // 16.03 09:06.
    EndDate()->setDate(QDate(2007, 3, 28));  // out of the way of the coupling
    EndTime()->setText(QStringLiteral("23:59"));
    BeginDate()->setDate(QDate(2007, 3, begin_day));
    BeginTime()->setText(QString::fromLatin1(begin));
    EndDate()->setDate(QDate(2007, 3, end_day));
    EndTime()->setText(QString::fromLatin1(end));
    Name()->setEditText(QString::fromUtf8(name));
  }
  void Run() { QTest::mouseClick(In<QPushButton>("BitBtn1"), Qt::LeftButton); }
  // Sends a FocusOut with a Tab reason without moving the focus. This triggers what the dialog
  // does on leaving a time field.
  static void Leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
};

TEST_F(UdgDialogTest, OpensOnNowWithTheLastKindAndValue) {
  Open(std::nullopt, "[UDG]\nCmd=2\nVal=7,5\n[FIO]\nsurname0=Петров\nsurname1=Сидоров\n");
  EXPECT_EQ(dialog->windowTitle(), "График УДГ");
  EXPECT_TRUE(In<QRadioButton>("Kind2")->isChecked());
  EXPECT_EQ(In<QRadioButton>("Kind0")->text(), "Идти по графику");
  EXPECT_EQ(In<QLineEdit>("Edit1")->text(), "7,5");
  EXPECT_TRUE(In<QLineEdit>("Edit1")->alignment() & Qt::AlignRight);
  EXPECT_EQ(BeginDate()->date(), QDate(2007, 3, 15));
  EXPECT_EQ(EndDate()->date(), QDate(2007, 3, 15));
  EXPECT_EQ(BeginTime()->text(), "09:05");
  EXPECT_EQ(EndTime()->text(), "09:05");
  EXPECT_EQ(Name()->count(), 2);
  EXPECT_EQ(Name()->currentText(), "");

  // "Идти по графику" takes no value: the field and its label go grey.
  QTest::mouseClick(In<QRadioButton>("Kind0"), Qt::LeftButton);
  EXPECT_FALSE(In<QLineEdit>("Edit1")->isEnabled());
  EXPECT_FALSE(In<QLabel>("Label1")->isEnabled());
  // Any other kind takes a value again, so the field and its label come back.
  QTest::mouseClick(In<QRadioButton>("Kind3"), Qt::LeftButton);
  EXPECT_TRUE(In<QLineEdit>("Edit1")->isEnabled());
  EXPECT_TRUE(In<QLabel>("Label1")->isEnabled());
}

TEST_F(UdgDialogTest, TheValueTakesDigitsCommaAndMinusOnly) {
  Open(std::nullopt, "[UDG]\nCmd=1\n");
  auto* value = In<QLineEdit>("Edit1");
  value->clear();
  value->setFocus();
  // Only "-12,5" survives: the letters, the dot, the space, the Cyrillic letter and the semicolon
  // are refused.
  Type(value, QStringLiteral("-1a2.,5 е;"));
  EXPECT_EQ(value->text(), "-12,5");
  QTest::keyClick(value, Qt::Key_Backspace);
  // Backspace leaves "-12,", so a trailing comma is accepted while typing.
  EXPECT_EQ(value->text(), "-12,");
}

// All cases run on one open dialog, with latest at 08:30. Each case breaks one rule and an empty
// name, so the single message shown proves the order of the checks. The range limits come before
// the name: 10:00 to 13:01 reports three hours, not FIO.
TEST_F(UdgDialogTest, ExecuteChecksTheRulesInOrderAndStaysOpen) {
  struct Case {
    int begin_day;
    const char* begin;
    int end_day;
    const char* end;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {16, "09:06", 16, "09:06", "", "Диапазон превышает ограничения (+/- 1 сутки)!"},
      {14, "09:04", 14, "10:00", "", "Диапазон превышает ограничения (+/- 1 сутки)!"},
      {15, "10:00", 15, "13:01", "", "Диапазон не может быть больше трех часов!"},
      {15, "08:00", 15, "09:00", "", "Существует команда с более поздним временем диапазона!"},
      {15, "08:30", 15, "09:00", "И", "Существует команда с более поздним временем диапазона!"},
      {15, "10:00", 15, "13:00", "", "Не заполнено поле \"ФИО\"!"},
      {15, "10:00", 15, "13:00", "  ", "Не заполнено поле \"ФИО\"!"},
  };
  Open(DateTime{2007, 3, 15, 8, 30, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Messages are cleared per case, so each expectation sees only its own run.
    scripted.messages.clear();
    Fill(c.begin_day, c.begin, c.end_day, c.end, c.name);
    Run();
    EXPECT_EQ(scripted.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog->isVisible());
  }
}

TEST_F(UdgDialogTest, ATimeThatIsNoneShowsTheConversionErrorAndStaysOpen) {
  Open();
  // "25:00" passes the mask but cannot be converted. It is reported as an error that quotes the
  // text, not as a message.
  Fill(15, "10:00", 15, "25:00");
  Run();
  ASSERT_EQ(scripted.errors.size(), 1u);
  EXPECT_NE(scripted.errors[0].find("\"25:00\""), std::string::npos) << scripted.errors[0];
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(UdgDialogTest, ExactlyThreeHoursAfterTheLatestBeginIsAccepted) {
  Open(DateTime{2007, 3, 15, 8, 30, 0}, "[UDG]\nCmd=3\nVal=2,5\n");
  // A begin one minute after latest 08:30 and a range of exactly three hours pass every check.
  // Compare the refused 13:01 case above.
  Fill(15, "08:31", 15, "11:31", "Петров П.П.");
  Run();
  EXPECT_TRUE(scripted.messages.empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // input() carries what the dialog took: Cmd=3 as kShiftDown, the value as typed, and the range
  // as "dd.MM.yyyy HH:mm" text.
  const UdgCommandInput& in = dialog->input();
  EXPECT_EQ(in.kind, UdgCommandKind::kShiftDown);
  EXPECT_EQ(in.value_text, "2,5");
  EXPECT_EQ(in.begin_text, "15.03.2007 08:31");
  EXPECT_EQ(in.end_text, "15.03.2007 11:31");
  EXPECT_EQ(in.operator_name, "Петров П.П.");
}

TEST_F(UdgDialogTest, RangeFieldsPullOneAnotherAlong) {
  Open();
  // 1: a begin date after the end date moves the end date, and then its time.
  BeginTime()->setText("10:00");
  EndTime()->setText("08:00");
  // The begin date 16.03 passes the end date 15.03, so the end date follows, and its earlier time
  // 08:00 is raised to 10:00.
  BeginDate()->setDate(QDate(2007, 3, 16));
  EXPECT_EQ(EndDate()->date(), QDate(2007, 3, 16));
  EXPECT_EQ(EndTime()->text(), "10:00");
  // 2: an end date before the begin date moves the begin date, and then its time.
  EndTime()->setText("07:00");
  // The end date goes back to 15.03, before the begin date, so the begin date and time follow down
  // to 07:00.
  EndDate()->setDate(QDate(2007, 3, 15));
  EXPECT_EQ(BeginDate()->date(), QDate(2007, 3, 15));
  EXPECT_EQ(BeginTime()->text(), "07:00");
  // 3: leaving a time field with the begin later on the same day moves the end.
  BeginTime()->selectAll();
  Type(BeginTime(), QStringLiteral("0930"));
  EXPECT_EQ(BeginTime()->text(), "09:30");
  EXPECT_EQ(EndTime()->text(), "07:00");  // not while typing
  // Only leaving the field compares the times on the same day. Begin 09:30 is then after end
  // 07:00, so the end moves to 09:30.
  Leave(BeginTime());
  EXPECT_EQ(EndTime()->text(), "09:30");
  // On different days the times stay as they are.
  EndDate()->setDate(QDate(2007, 3, 16));
  EndTime()->setText("01:00");
  // With the end on 16.03 and the begin on 15.03, an end time earlier in the day is left alone.
  Leave(EndTime());
  EXPECT_EQ(EndTime()->text(), "01:00");
  EXPECT_EQ(BeginTime()->text(), "09:30");
}

TEST_F(UdgDialogTest, TheNameRefusesSemicolonAndTheListDropsDownWhileTyping) {
  Open(std::nullopt, "[FIO]\nsurname0=Петров\n");
  QLineEdit* edit = Name()->lineEdit();
  edit->setFocus();
  Type(edit, QStringLiteral("Ив;ан"));
  // The semicolon is refused, and the FIO completer pops up while typing.
  EXPECT_EQ(Name()->currentText(), "Иван");
  EXPECT_TRUE(Name()->completer()->popup()->isVisible());

  // The dialog goes before Close, which destroys its parent window. Close clears form, so the next
  // Open restarts on the new ini text, which has no FIO section.
  dialog.reset();
  Close();
  Open(std::nullopt, "[UDG]\nCmd=0\n");  // no names known: nothing drops down
  Name()->lineEdit()->setFocus();
  Type(Name()->lineEdit(), QStringLiteral("Ив"));
  EXPECT_FALSE(Name()->completer()->popup()->isVisible());
}

// The UDG page and "Создать команду…" on the running window.
struct UdgPageTest : WindowFixture {
  QTableView* Grid() { return Find<QTableView>("GridCmd"); }
  QStringList Row(int r) {
    QStringList out;
    // Six columns are read per row, in the order of the headings checked below: creation time
    // through FIO.
    for (int c = 0; c < 6; ++c) out << Grid()->model()->index(r, c).data().toString();
    return out;
  }
  // Presses "Создать команду…" and fills the dialog when it shows.
  void CreateCommand(const char* begin, const char* end, const char* name = "Иванов") {
    bool filled = false;
    // The timer fires inside the modal loop that the click on BitBtn5 starts. Only the times are
    // set, so both dates stay at today, 15.03. Kind1 and value 50 are chosen before execute is
    // pressed.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<ui::TForm2*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>("MaskEdit1")->setText(QString::fromLatin1(begin));
      dialog->findChild<QLineEdit*>("MaskEdit2")->setText(QString::fromLatin1(end));
      dialog->findChild<QComboBox*>("ComboBox1")->setEditText(QString::fromUtf8(name));
      dialog->findChild<QRadioButton*>("Kind1")->setChecked(true);
      dialog->findChild<QLineEdit*>("Edit1")->setText("50");
      QTest::mouseClick(dialog->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
      filled = true;
      // If a rule refused the command, the dialog is still open. Rejecting it ends the modal loop
      // so the click can return.
      if (dialog->isVisible()) dialog->reject();
    });
    QTest::mouseClick(Find<QPushButton>("BitBtn5"), Qt::LeftButton);
    // filled shows the timer really ran inside the dialog's loop.
    EXPECT_TRUE(filled);
  }
};

TEST_F(UdgPageTest, StartUpShowsTheHistoryUnderItsHeadings) {
  // Kind codes in the history file appear as text: 2 as "Сместить вверх", 0 as "Идти по графику".
  // Rows keep the file's order.
  box.WriteCp1251("trelvo.all",
                  "15.03.2007 08:00;2;15.03.2007 09:00;15.03.2007 10:00;1,5;Петров;\n"
                  "14.03.2007 08:00;0;14.03.2007 09:00;14.03.2007 10:00;0;Сидоров;\n");
  Start("[WindowProperties]\nPage=UDG\n");
  ASSERT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Row(0), (QStringList{"15.03.2007 08:00", "Сместить вверх", "15.03.2007 09:00",
                                 "15.03.2007 10:00", "1,5", "Петров"}));
  EXPECT_EQ(Row(1)[1], "Идти по графику");
  EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "Время создания");
  EXPECT_EQ(Grid()->model()->headerData(5, Qt::Horizontal).toString(), "ФИО");
  EXPECT_GE(Grid()->columnWidth(5), 60 + 1 + 8);
  EXPECT_EQ(Find<QPushButton>("BitBtn5")->text(), "Создать команду…");
}

TEST_F(UdgPageTest, ACommandIsExecutedAndShownFirstInTheHistory) {
  {
    OikStore store(paths.oik_store);
    // Forecasts of 80 cover every hour of 15.03 and 0:00 of 16.03 at 1:2:9, keyed in minutes. This
    // is the address that Series9 names in the settings.
    for (int hour = 0; hour < 24; ++hour)
      store.PutForecast({1, 2, 9}, DateTime{2007, 3, 15, hour, 0, 0}.ToSeconds() / 60, 80);
    store.PutForecast({1, 2, 9}, DateTime{2007, 3, 16, 0, 0, 0}.ToSeconds() / 60, 80);
  }
  box.WriteCp1251("trelvo.all", "14.03.2007 08:00;0;14.03.2007 09:00;14.03.2007 10:00;0;С;\n");
  Start("[Server]\nName=oik\n[Address]\nSeries9=1:2:9\n[WindowProperties]\nPage=UDG\n");
  CreateCommand("10:00", "11:00");
  EXPECT_TRUE(scripted.messages.empty()) << scripted.messages.front();
  ASSERT_EQ(Grid()->model()->rowCount(), 2);
  // The creation time is the test clock, 09:05, and Kind1 shows as "Присвоить значение".
  EXPECT_EQ(Row(0), (QStringList{"15.03.2007 09:05", "Присвоить значение", "15.03.2007 10:00",
                                 "15.03.2007 11:00", "50", "Иванов"}));
  {
    OikStore store(paths.oik_store);
    // With value 50 applied over 10:00 to 11:00, the forecast at 10:30 reads 65.
    EXPECT_EQ(store.Read({1, 2, 9}, DateTime{2007, 3, 15, 10, 30, 0}.ToSeconds() / 60).forecast,
              65.0f);
  }
  // The operator's name is kept as the first FIO surname.
  EXPECT_EQ(ws->settings().ReadText("FIO", "surname0"), "Иванов");

  // A begin not later than the newest one is refused by the dialog.
  CreateCommand("10:00", "11:00");
  EXPECT_EQ(scripted.messages,
            std::vector<std::string>{"Существует команда с более поздним временем диапазона!"});
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
}

TEST_F(UdgPageTest, ACommandTheOikDidNotTakeIsNotRecorded) {
  // Without [Server] Name the exchange fails. Both messages appear in this order, and the command
  // reaches neither the grid nor the history file.
  Start("[Address]\nSeries9=1:2:9\n");  // no server name
  CreateCommand("10:00", "11:00");
  EXPECT_EQ(scripted.messages,
            (std::vector<std::string>{"Не указано имя сервера (закладка \"Настройки\")",
                                      "Ошибка при обмене с сервером ОИК!"}));
  EXPECT_EQ(Grid()->model()->rowCount(), 0);
  EXPECT_FALSE(std::ifstream(paths.history).good());
}

}  // namespace
}  // namespace trelvo
