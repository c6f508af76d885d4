// The TIT address editor "Адреса ТИТ для импорта" and its opening from the gateway page.
#include "ui/tit_address_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;

struct TitAddressEditorTest : WindowFixture {
  std::unique_ptr<ui::TForm3> editor;
  QListWidget* list = nullptr;

  // The base TearDown resets form, station and ws in that order, so the editor is released first
  // while the window and workstation it was built on still exist.
  void TearDown() override {
    editor.reset();  // before the window it belongs to
    WindowFixture::TearDown();
  }

  // Each call restarts the whole program. An empty table writes no settings file, so the editor
  // starts without a [TableAddr] section; otherwise the text goes under that header, e.g.
  // "Count=0\n" becomes "[TableAddr]\nCount=0\n".
  void Open(const std::string& table) {
    // Start calls Close, which destroys form, the parent given to the previous editor, so the old
    // editor has to go first.
    editor.reset();
    Start(table.empty() ? "" : "[TableAddr]\n" + table);
    editor = std::make_unique<ui::TForm3>(*ws, form.get());
    editor->show();
    list = editor->findChild<QListWidget*>("LB");
  }
  // Field(i) finds "Edit0" to "Edit8". Each edit shows the field at that position of the stored
  // record, split on ';'. For example, for "A;12;1:2:3", Field(2) shows "1:2:3".
  QLineEdit* Field(int i) { return editor->findChild<QLineEdit*>(QString("Edit%1").arg(i)); }
  // On a missing button the fatal assertion returns only from this helper; gtest still records the
  // failure.
  void Click(const char* name) {
    auto* button = editor->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QStringList ListNames() {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
  }
  // Reads the raw record text of one key, so the tests can compare exactly what OK wrote.
  std::string Stored(const char* key) { return ws->settings().ReadText("TableAddr", key); }
};

// With no section, the editor offers one object. OK writes that object as nine empty fields, which
// are eight semicolons.
TEST_F(TitAddressEditorTest, WithoutATableOkWritesOneEmptyObject) {
  Open("");
  EXPECT_EQ(editor->windowTitle(), "Адреса ТИТ для импорта");
  EXPECT_EQ(editor->minimumSize(), QSize(385, 387));
  EXPECT_EQ(list->count(), 1);
  Click("BitBtn1");
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Stored("Count"), "1");
  EXPECT_EQ(Stored("0"), ";;;;;;;;");
}

// In "B;;4:5:6;;;;;;9:9:9", field 1 is empty, field 2 is "4:5:6", fields 3 to 7 are empty and
// field 8 is "9:9:9".
TEST_F(TitAddressEditorTest, ShowsEachFieldOfTheSelectedObject) {
  Open("Count=2\n0=A;12;1:2:3\n1=B;;4:5:6;;;;;;9:9:9\n");
  EXPECT_EQ(ListNames(), (QStringList{"A", "B"}));
  EXPECT_EQ(Field(0)->text(), "A");
  EXPECT_EQ(Field(1)->text(), "12");
  EXPECT_EQ(Field(2)->text(), "1:2:3");
  // Changing the current row reloads every field from that object.
  list->setCurrentRow(1);
  EXPECT_EQ(Field(1)->text(), "");
  EXPECT_EQ(Field(2)->text(), "4:5:6");
  EXPECT_EQ(Field(8)->text(), "9:9:9");
}

// With Count=0 the list is empty and there is nothing to edit. "+" adds an object named after its
// index, here 0, and enables the fields.
TEST_F(TitAddressEditorTest, AnEmptyTableHasNoFieldsToTypeInUntilPlus) {
  Open("Count=0\n");
  EXPECT_FALSE(Field(0)->isEnabled());
  Click("SpeedButton1");  // "+"
  EXPECT_TRUE(Field(0)->isEnabled());
  EXPECT_EQ(Field(0)->text(), "Объект 0");
}

TEST_F(TitAddressEditorTest, ASemicolonCannotBeTypedIntoAField) {
  Open("Count=1\n0=A;1;1:1:1;;;2:2:2\n");
  Field(0)->setFocus();
  QTest::keyClick(Field(0), Qt::Key_End);
  // ';' separates fields in the stored record, so the field refuses it and keeps "AB".
  Type(Field(0), ";B");
  EXPECT_EQ(Field(0)->text(), "AB");
  Click("BitBtn1");  // "ОК"
  // The six-field record is written back padded to nine fields: eight semicolons in all.
  EXPECT_EQ(Stored("0"), "AB;1;1:1:1;;;2:2:2;;;");
}

// New objects are named after their list position, 2 and 3 after A and B. The last one added
// becomes current, so Field edits go to "Объект 3".
TEST_F(TitAddressEditorTest, PlusAddsNumberedObjectsAndOkWritesTheEdits) {
  Open("Count=2\n0=A;1\n1=B;2\n");
  Click("SpeedButton1");
  Click("SpeedButton1");
  EXPECT_EQ(ListNames(), (QStringList{"A", "B", "Объект 2", "Объект 3"}));
  EXPECT_EQ(list->currentRow(), 3);
  // A renamed object shows in the list as soon as the name is entered.
  Field(0)->setText("Станция");
  Field(5)->setText("7:8:9");
  QTest::keyClick(Field(0), Qt::Key_Return);
  EXPECT_EQ(list->item(3)->text(), "Станция");
  Click("BitBtn1");
  EXPECT_EQ(Stored("Count"), "4");
  // The untouched added object is written as its name plus eight empty fields.
  EXPECT_EQ(Stored("2"), "Объект 2;;;;;;;;");
  EXPECT_EQ(Stored("3"), "Станция;;;;;7:8:9;;;");
}

TEST_F(TitAddressEditorTest, MinusRemovesTheObjectShownAndNeverTheLast) {
  Open("Count=3\n0=A;1\n1=B;2\n2=C;3\n");
  list->setCurrentRow(1);
  // Removing row 1 drops B. The row that becomes current afterwards must show its own fields.
  Field(1)->setText("edited");  // the removed object's fields must not land in another
  Click("SpeedButton2");
  EXPECT_EQ(ListNames(), (QStringList{"A", "C"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Field(0)->text(), "A");
  Click("BitBtn1");
  EXPECT_EQ(Stored("Count"), "2");
  // Records are renumbered on OK: C moves to key 1, padded to nine fields.
  EXPECT_EQ(Stored("1"), "C;3;;;;;;;");
  EXPECT_EQ(Stored("2"), "C;3");  // the stale key stays, unread

  // A second Open restarts on a one-object table. With a single object, "-" removes nothing.
  Open("Count=1\n0=Solo;1\n");
  Click("SpeedButton2");
  EXPECT_EQ(ListNames(), QStringList{"Solo"});
}

TEST_F(TitAddressEditorTest, OkThatCannotWriteKeepsTheDialogWithItsEdits) {
  Open("Count=1\n0=A;1\n");
  const std::string before = box.ReadFile("trelvo.ini");
  Click("SpeedButton1");
  {
    // The size limit makes OK's write fail inside this scope. Exactly one error is reported, and
    // the file stays byte for byte as it was.
    testing::FileSizeLimit full_disk(8);
    Click("BitBtn1");
  }
  ASSERT_EQ(scripted.errors.size(), 1u);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(ListNames(), (QStringList{"A", "Объект 1"}));
  EXPECT_EQ(box.ReadFile("trelvo.ini"), before);
  // Outside the scope the limit is gone, and the edits still held by the dialog are written on
  // this second press.
  Click("BitBtn1");  // room again: the same edits are written
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Stored("1"), "Объект 1;;;;;;;;");
}

TEST_F(TitAddressEditorTest, CancelLeavesTheSectionAsItWas) {
  Open("Count=2\n0=A;1\n1=B;2\n");
  const std::string before = box.ReadFile("trelvo.ini");
  Click("SpeedButton1");
  Field(0)->setText("X");
  // Switching rows after typing "X" still must not reach the file once the dialog is cancelled.
  list->setCurrentRow(0);
  Click("BitBtn2");
  EXPECT_EQ(editor->result(), QDialog::Rejected);
  EXPECT_EQ(box.ReadFile("trelvo.ini"), before);
}

TEST_F(TitAddressEditorTest, TheGatewayPageButtonOpensItModallyUnlessTheGatewayRuns) {
  Start("[TableAddr]\nCount=1\n0=A;1\n");
  // While the gateway runs, the button only shows the message and opens no dialog.
  ws->flags.gateway_running = true;
  QTest::mouseClick(Find<QPushButton>("BitBtn8"), Qt::LeftButton);
  ASSERT_EQ(scripted.messages.size(), 1u);
  EXPECT_EQ(scripted.messages[0], "Остановите работу шлюза!");

  ws->flags.gateway_running = false;
  QString title;
  // click() below blocks in the dialog's modal loop, so this zero timer fires inside that loop. It
  // reads the title, adds one object and presses OK.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    title = modal->windowTitle();
    auto* add = modal->findChild<QToolButton*>("SpeedButton1");
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(modal->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
  });
  QTimer guard;  // never let a dialog hang the run
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  // After five seconds any modal widget still open is closed, so a dialog that never ends fails
  // the test rather than stalling it.
  guard.start(5000);
  Find<QPushButton>("BitBtn8")->click();
  EXPECT_EQ(title, "Адреса ТИТ для импорта");
  // The object added in the modal dialog was written as key 1.
  EXPECT_EQ(ws->settings().ReadText("TableAddr", "1"), "Объект 1;;;;;;;;");
}

}  // namespace
}  // namespace trelvo
