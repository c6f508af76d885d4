// "Настройки импорта": its controls and rules, what "ОК" writes, the watcher of
// a running gateway following a new path, and "Проверить связь" against dovecot.
#include "ui/import_config_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <filesystem>

#include "core/settings/password_scrambling.h"
#include "gateway/gateway_control.h"
#include "support/mail_servers.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

// Each test opens the import settings dialog over a window started from given INI text. The dialog
// is built from the workstation, the station and the form.
struct ImportConfigTest : testing::WindowFixture {
  std::unique_ptr<ui::TImpConfig> dialog;

  // The dialog goes first, before the fixture's own teardown runs.
  void TearDown() override {
    dialog.reset();
    WindowFixture::TearDown();
  }
  void Open(const std::string& ini_text) {
    // Any earlier dialog is dropped before Start builds a new window.
    dialog.reset();
    Start(ini_text);
    Reopen();
  }
  // A new dialog reads the current settings, so it shows changes made to ws since the last one.
  void Reopen() {
    dialog = std::make_unique<ui::TImpConfig>(*ws, *station, form.get());
    dialog->show();
  }
  template <typename T>
  T* Control(const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    // A missing control records a failure and returns nullptr.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Click(const char* name) {
    QTest::mouseClick(Control<QAbstractButton>(name), Qt::LeftButton);
  }
  void Type(const char* name, const QString& text) {
    auto* edit = Control<QLineEdit>(name);
    // Selecting everything first makes the typed text replace the field's contents instead of
    // being inserted.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  std::string Stored(const char* section, const char* key) {
    return ws->settings().ReadText(section, key, "<none>");
  }
};

TEST_F(ImportConfigTest, OpeningShowsTheSettingsAndOkWritesThemBackInTheirForms) {
  Open(
      "[Import]\nFileCheck=1\nMailCheck=-1\nFileDel=1\nMailDel=0\nPeriodCheck=-1\n"
      "XML=0\nTimeShift=-3\nMailTimeShift=2\nPath=/srv/in\n"
      "[Excel]\nCheck=0\n"
      "[EMail]\nServer=mail:1110\nLogin=demo\nPassword=611 511 411\nTime=07:30\n");
  EXPECT_EQ(dialog->windowTitle(), "Настройки импорта");
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // a fixed size
  // Both forms of true are read; with XML and Excel both off, XML shows checked.
  EXPECT_TRUE(Control<QCheckBox>("FileCheck")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("FileDel")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>("MailDel")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("XmlCheck")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>("AtTimeRadio")->isChecked());
  EXPECT_EQ(Control<QSpinBox>("TimeShift")->value(), -3);
  // The stored scrambled password shows as plain text, hidden only by the password echo mode.
  EXPECT_EQ(Control<QLineEdit>("PasswordEdit")->text(), "abc");
  EXPECT_EQ(Control<QLineEdit>("PasswordEdit")->echoMode(), QLineEdit::Password);
  // Mail fields filled from the file count as a change.
  EXPECT_TRUE(dialog->changed());

  Click("BitBtn1");
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // OK writes the password back in the same scrambled form it was read in.
  EXPECT_EQ(Stored("EMail", "Password"), "611 511 411");
  // "07:30" is written back as "7:30:00", with no leading zero and with seconds.
  EXPECT_EQ(Stored("EMail", "Time"), "7:30:00");
  // XML is written as 1 because the dialog showed it checked. FileCheck is written as -1 for true:
  // the two keys use different forms of true.
  EXPECT_EQ(Stored("Import", "XML"), "1");
  EXPECT_EQ(Stored("Excel", "Check"), "0");
  EXPECT_EQ(Stored("Import", "FileCheck"), "-1");
  EXPECT_EQ(Stored("Import", "MailDel"), "0");
  EXPECT_EQ(Stored("Import", "TimeShift"), "-3");
  EXPECT_EQ(Stored("Import", "MailTimeShift"), "2");
  EXPECT_EQ(Stored("Import", "Path"), "/srv/in");
  // A key that was absent before OK is not added.
  EXPECT_EQ(Stored("Import", "Ini"), "<none>");
  EXPECT_TRUE(ws->import_settings.xml);
}

TEST_F(ImportConfigTest, EnableRulesTheXmlExcelRuleAndTheChangedMark) {
  Open("[Import]\nFileCheck=0\nMailCheck=0\nXML=1\nCheck=0\n[Excel]\nCheck=0\n");
  EXPECT_FALSE(dialog->changed());
  // With both file and mail import off, every dependent control is disabled.
  for (const char* name :
       {"XmlCheck", "ExcelCheck", "PathEdit", "IniEdit", "IniCheck", "TimeShift", "FileDel",
        "ServerEdit", "TestButton", "TimeEdit", "MailTimeShift", "MailDel", "AtTimeRadio"})
    EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
  Click("FileCheck");
  EXPECT_TRUE(Control<QWidget>("PathEdit")->isEnabled());
  EXPECT_FALSE(Control<QWidget>("IniEdit")->isEnabled());
  // The path field and the ini field exclude each other: checking IniCheck disables the path and
  // enables the ini.
  Click("IniCheck");
  EXPECT_FALSE(Control<QWidget>("PathEdit")->isEnabled());
  EXPECT_TRUE(Control<QWidget>("IniEdit")->isEnabled());
  Click("MailCheck");
  EXPECT_TRUE(Control<QWidget>("TestButton")->isEnabled());

  // Unchecking the only kind checked is refused without marking a change.
  ws->import_settings.file_check = true;
  Reopen();
  EXPECT_FALSE(dialog->changed());
  // With file import on and XML the only kind checked, the click is undone and nothing counts as
  // changed.
  Click("XmlCheck");
  EXPECT_TRUE(Control<QCheckBox>("XmlCheck")->isChecked());
  EXPECT_FALSE(dialog->changed());
  Click("ExcelCheck");
  EXPECT_TRUE(dialog->changed());

  // A shift changed alone is written; "Отмена" writes nothing.
  Reopen();
  Control<QSpinBox>("MailTimeShift")->setValue(-4);
  // BitBtn2 is the cancel button: it writes nothing even after a change. The same change accepted
  // with BitBtn1 is stored and reaches import_settings.
  Click("BitBtn2");
  EXPECT_EQ(Stored("Import", "MailTimeShift"), "<none>");
  Reopen();
  Control<QSpinBox>("MailTimeShift")->setValue(-4);
  EXPECT_TRUE(dialog->changed());
  Click("BitBtn1");
  EXPECT_EQ(Stored("Import", "MailTimeShift"), "-4");
  EXPECT_EQ(ws->import_settings.mail_time_shift, -4);
}

TEST_F(ImportConfigTest, ARunningGatewayWatchesTheNewPathWithoutSubdirectories) {
  for (const char* dir : {"in", "in2/sub"}) fs::create_directories(box.Path(dir));
  Open(
      "[Server]\nName=emulator\n[EMail]\nServer=localhost\nLogin=demo\nPassword=611 511 411\n"
      "[Import]\nMailCheck=0\nXML=1\nTimeShift=0\nPath=" +
      box.Path("in") +
      "\n[WindowProperties]\nPage=TabSheet1\n"
      "[TableAddr]\nCount=1\n0=Станция-1;101;1:1:1;1:1:2;1:1:3;1:2:1;1:2:2;1:2:3;\n");
  // The dialog is closed and reopened only once the gateway runs, so the new dialog is built
  // against a running gateway.
  dialog.reset();
  QTest::mouseClick(Find<QPushButton>("ImBtn"), Qt::LeftButton);
  ASSERT_TRUE(ws->flags.gateway_running);
  Reopen();
  Type("PathEdit", QString::fromStdString(box.Path("in2")));
  Click("BitBtn1");
  EXPECT_EQ(ws->import_settings.path, box.Path("in2"));
  EXPECT_TRUE(station->gateway().watch().Watching());

  const std::string sample = std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml";
  // Each file is copied beside the directory and then renamed into it, so the watcher sees the
  // file appear whole in one step.
  fs::copy_file(sample, box.Path("a.xml"));
  fs::rename(box.Path("a.xml"), box.Path("in2/sub/a.xml"));
  fs::copy_file(sample, box.Path("b.xml"));
  fs::rename(box.Path("b.xml"), box.Path("in2/b.xml"));
  // b.xml disappearing shows it was imported. The extra 200 ms gives the watcher time to take
  // a.xml if subdirectories were watched; a.xml must still be there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(box.Path("in2/b.xml")); }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(fs::exists(box.Path("in2/sub/a.xml")));
  QTest::mouseClick(Find<QPushButton>("ImBtn"), Qt::LeftButton);
}

TEST_F(ImportConfigTest, TestConnectionUsesTheTypedValues) {
  testing::DovecotServer server;
  // The test is skipped, not failed, when no local dovecot can be started.
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  Open("[EMail]\nServer=nowhere\nLogin=demo\nPassword=611 511 411\n");
  Type("ServerEdit", QString::fromStdString(server.Address()));
  Type("LoginEdit", testing::DovecotServer::kLogin);
  Type("PasswordEdit", testing::DovecotServer::kPassword);
  // Each connection test asks one question, and each question uses up one scripted OK.
  scripted.Answer(DialogButton::kOk);
  Click("TestButton");
  // The second attempt fails on the typed wrong password, which shows the test uses the field
  // values and not the stored ones.
  Type("PasswordEdit", "wrong");
  scripted.Answer(DialogButton::kOk);
  Click("TestButton");
  ASSERT_EQ(scripted.questions.size(), 2u);
  EXPECT_EQ(scripted.questions[0].text, "Соединение прошло успешно");
  EXPECT_EQ(scripted.questions[0].type, DialogType::kInformation);
  EXPECT_EQ(scripted.questions[1].text, "Нет соединения!");
  EXPECT_EQ(scripted.questions[1].type, DialogType::kError);
  // Testing the connection writes nothing: the server and password stay as they were in the file.
  EXPECT_EQ(Stored("EMail", "Password"), "611 511 411");
  EXPECT_EQ(Stored("EMail", "Server"), "nowhere");
}

TEST_F(ImportConfigTest, AStartWithEveryImportOffOpensTheDialog) {
  Start("[Import]\nFileCheck=0\nMailCheck=0\n[WindowProperties]\nPage=TabSheet1\n");
  scripted.Answer(DialogButton::kOk);
  bool opened = false;
  // The dialog runs modally inside the click. This zero-delay timer, queued before the click,
  // fires inside the dialog's event loop, finds the dialog as the active modal widget and rejects
  // it.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<ui::TImpConfig*>(QApplication::activeModalWidget());
    opened = shown != nullptr;
    if (shown) shown->reject();
  });
  QTest::mouseClick(Find<QPushButton>("ImBtn"), Qt::LeftButton);
  EXPECT_TRUE(opened);
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(scripted.questions[0].text, "Все способы импорта отключены!");
  // Rejecting the dialog leaves the gateway stopped.
  EXPECT_FALSE(ws->flags.gateway_running);
}

}  // namespace
}  // namespace trelvo
