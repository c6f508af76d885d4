// The options page: connection fields, series table, time shift, directory, check boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;

// Each test starts on the Options page, index 3, with a stored server name, login, password and
// shift.
struct OptionsPageTest : WindowFixture {
  QTableWidget* series = nullptr;
  QPushButton* save = nullptr;
  void SetUp() override {
    WindowFixture::SetUp();
    // "611 511 411" is the stored form of the password "abc".
    Start("[Server]\nName=oik1\nLog=disp\nPas=611 511 411\n[ShiftOnTime]\nHours=4\n");
    Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    series = Find<QTableWidget>("StringGrid3");
    save = Find<QPushButton>("BitBtn1");
  }
  // The whole text is selected first so the keys replace it. Returns the item text after commit,
  // or "<no editor>" if no editor opened.
  std::string TypeIntoSeries(int row, int column, const QString& keys) {
    QLineEdit* editor = OpenEditor(series, row, column);
    if (!editor) return "<no editor>";
    editor->selectAll();
    Type(editor, keys);
    Commit(editor);
    return series->item(row, column)->text().toStdString();
  }
};

// At the window's default size every option is in view without scrolling.
TEST_F(OptionsPageTest, EveryOptionIsInViewAtTheDefaultSize) {
  // The fixture opens at the 417×420 minimum, so the page must fit the smallest window.
  ASSERT_EQ(form->size(), QSize(417, 420));
  QCoreApplication::processEvents();
  auto* scroll = form->findChild<QWidget*>("Options")->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  const QRect view = scroll->viewport()->rect();
  for (const char* name : {"Edit1", "Edit2", "Edit3", "StringGrid3", "ComboBox1", "Edit4",
                           "SpeedButton1", "CheckBox1", "CheckBox2"}) {
    auto* field = Find<QWidget>(name);
    // Each field's rectangle is mapped into viewport coordinates and must lie wholly inside the
    // viewport.
    const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    EXPECT_TRUE(view.contains(shown)) << name;
  }
}

TEST_F(OptionsPageTest, ShowsTheStoredConnectionWithAMaskedPassword) {
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "oik1");
  EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), "disp");
  auto* password = Find<QLineEdit>("Edit3");
  // The stored form is shown decoded, and masked by password echo.
  EXPECT_EQ(password->text(), "abc");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // Hours holds the combo index, not the shown text: 4 shows as "0", and one step down is saved as
  // Hours=5.
  EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentText(), "0");
  // CheckBox1 is checked and CheckBox2 unchecked when the test's settings give no value for them.
  EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_FALSE(save->isEnabled());
}

TEST_F(OptionsPageTest, SeriesTableHasItsHeadingsAndKindLabels) {
  // Row 0 holds the headings. Each kind label spans four rows: PBR rows 1–4, PPBR rows 5–8, UDG
  // from row 9.
  EXPECT_EQ(series->item(0, 0)->text(), "Набор");
  EXPECT_EQ(series->item(0, 1)->text(), "Название");
  EXPECT_EQ(series->item(0, 2)->text(), "Адрес");
  EXPECT_EQ(series->item(1, 0)->text(), "ПБР");
  EXPECT_EQ(series->rowSpan(1, 0), 4);
  EXPECT_EQ(series->item(5, 0)->text(), "ППБР");
  EXPECT_EQ(series->rowSpan(5, 0), 4);
  EXPECT_EQ(series->item(9, 0)->text(), "УДГ");
  EXPECT_EQ(series->item(6, 1)->text(), "График 6");
  EXPECT_EQ(series->item(9, 2)->text(), "0:0:0");
  // The lines of the table are drawn in their grey.
  const QImage image = series->viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(60, 89), QColor(119, 119, 119));
  EXPECT_EQ(image.pixelColor(142, 120), QColor(119, 119, 119));
}

TEST_F(OptionsPageTest, RenamingASeriesHeadsItsGridColumnAtOnce) {
  // Row 6 is the second PPBR series, so its name heads column 2 of the PPBR grid. Row 2, the
  // second PBR series, heads column 2 of the PBR grid.
  EXPECT_EQ(TypeIntoSeries(6, 1, "Нагрузка"), "Нагрузка");
  EXPECT_EQ(Find<QTableView>("StringGrid2")->model()->index(0, 2).data().toString(), "Нагрузка");
  EXPECT_EQ(TypeIntoSeries(2, 1, "Мин"), "Мин");
  EXPECT_EQ(Find<QTableView>("StringGrid1")->model()->index(0, 2).data().toString(), "Мин");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(ws->settings().ReadText("Names", "Series6"), "");  // only "Сохранить" stores it
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(ws->settings().ReadText("Names", "Series6"), "Нагрузка");
}

TEST_F(OptionsPageTest, AddressesTakeDigitsAndColonsOnly) {
  EXPECT_EQ(TypeIntoSeries(4, 2, "12:3:45"), "12:3:45");
  // Letters, dots and other signs are dropped while typing, so "1а.2:x3" keeps only "12:3".
  EXPECT_EQ(TypeIntoSeries(5, 2, "1а.2:x3"), "12:3");
  // Row 4 is stored in series[3]: table rows count from 1 below the headings, while the vector
  // counts from 0.
  EXPECT_EQ(ws->options.series[3].address, "12:3:45");
  EXPECT_TRUE(save->isEnabled());
}

TEST_F(OptionsPageTest, EveryFieldChangeReachesTheOptionsAndEnablesSave) {
  // Each keystroke reaches the options at once. One "2" appended turns the name into "oik12".
  QTest::keyClicks(Find<QLineEdit>("Edit1"), "2");
  EXPECT_EQ(ws->options.server_name, "oik12");
  EXPECT_TRUE(save->isEnabled());

  auto* shift = Find<QComboBox>("ComboBox1");
  shift->setFocus();
  // Down moves the index from 4 to 5.
  QTest::keyClick(shift, Qt::Key_Down);
  EXPECT_EQ(ws->options.time_shift_index, 5);  // +1 hour

  QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton);
  EXPECT_FALSE(ws->options.auto_save);
  QTest::mouseClick(Find<QCheckBox>("CheckBox2"), Qt::LeftButton);
  EXPECT_TRUE(ws->options.autorun);

  auto* dir = Find<QLineEdit>("Edit4");
  dir->clear();
  // The file makes the "days" directory exist. The typed path is stored with a trailing slash.
  box.WriteFile("days/keep", "");  // the directory is not created by the field
  QTest::keyClicks(dir, box.Path("days").c_str());
  EXPECT_EQ(ws->options.day_dir, box.Path("days/"));

  // With an existing directory the save reports no error and writes each changed option under its
  // section and key.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(scripted.errors.empty());
  EXPECT_EQ(ws->settings().ReadText("Server", "Name"), "oik12");
  EXPECT_EQ(ws->settings().ReadText("ShiftOnTime", "Hours"), "5");
  EXPECT_EQ(ws->settings().ReadText("Checked", "Res"), "0");
  EXPECT_EQ(ws->settings().ReadText("AutoRun", "Val"), "1");
  EXPECT_EQ(ws->settings().ReadText("DirSave", "Path"), box.Path("days/"));
}

}  // namespace
}  // namespace trelvo
