// The main window as a whole: start-up, page rules, saving, closing, tray, errors.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include "core/errors.h"
#include "ui/filtered_item_delegate.h"
#include "ui/gateway_page.h"
#include "ui/journal_view.h"
#include "ui/tray_icon.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;
using MainWindowTest = WindowFixture;

// Start with no settings text is a first run. The checks pin the title, the minimum size, the five
// pages in order, PBR shown first, and the first grid date.
TEST_F(MainWindowTest, FreshInstallationShowsPbrPageOnTodayWithDefaults) {
  Start();
  EXPECT_EQ(form->windowTitle(), "Редактор диспетчерских графиков");
  EXPECT_EQ(form->minimumSize(), QSize(417, 420));
  auto* pages = Find<QTabWidget>("PageControl1");
  ASSERT_EQ(pages->count(), 5);
  const char* names[] = {"PBR", "PPBR", "UDG", "Options", "TabSheet1"};
  const char* captions[] = {"ПБР", "ППБР", "УДГ", "Настройки", "Шлюз"};
  // Captions are compared after trimming, so padding spaces in a tab text do not fail the check.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    EXPECT_EQ(pages->tabText(i).trimmed(), QString::fromUtf8(captions[i]));
  }
  EXPECT_EQ(pages->currentWidget()->objectName(), "PBR");
  // 15.03.2007 is also the date in the day-file names and the date1 value that the saving and
  // closing tests below expect.
  EXPECT_EQ(Find<QTableView>("StringGrid1")->model()->index(0, 0).data().toString(), "15.03.2007");
  EXPECT_EQ(Find<QTableView>("StringGrid2")->model()->index(0, 3).data().toString(), "График 7");
  // Save starts off. The tests below turn it on only by editing a cell or by calling
  // SetSaveEnabled.
  EXPECT_FALSE(Find<QPushButton>("BitBtn1")->isEnabled());
  EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->maximum(), 150);
  EXPECT_TRUE(Find<QTableView>("GridCmd") != nullptr);
  for (const char* button : {"BitBtn2", "BitBtn3", "ImBtn", "BitBtn7", "BitBtn8", "BitBtn10"})
    Find<QPushButton>(button);
}

TEST_F(MainWindowTest, StartUpRestoresPageSizeAndPaneWidth) {
  // Width 300 is below the 417 minimum, so only the stored height is used. Page, Panel6 and date1
  // are each checked against the widget they restore.
  Start(
      "[WindowProperties]\nWidth=300\nHeight=600\nPage=TabSheet1\nPanel6=150\n"
      "[CurrentDate]\ndate1=01.02.2007\n");
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet1");
  EXPECT_EQ(form->size(), QSize(417, 600));  // a width below the minimum is raised
  // The width is read both from the gateway page and from the splitter's first size, so the two
  // must agree.
  EXPECT_EQ(form->gateway_page()->ImportPaneWidth(), 150);
  EXPECT_EQ(Find<QSplitter>("Splitter1")->sizes().front(), 150);
  EXPECT_EQ(Find<QTableView>("StringGrid1")->model()->index(0, 0).data().toString(), "01.02.2007");

  // A width the window cannot show is kept as it was shown.
  Start("[WindowProperties]\nPage=TabSheet1\nPanel6=5000\n");
  // Events are processed so the layout has run before the width is compared. A Panel6 of 5000
  // cannot fit in the window.
  QCoreApplication::processEvents();
  EXPECT_LT(form->gateway_page()->ImportPaneWidth(), form->width());
}

TEST_F(MainWindowTest, GridsAndPanesFollowTheWindowSizeAndTheSplitterIsKept) {
  Start("[WindowProperties]\nPage=TabSheet1\n");
  auto* grid = Find<QTableView>("StringGrid1");
  auto* pages = Find<QTabWidget>("PageControl1");
  // Starting at the minimum size gives a known baseline for the page control.
  form->resize(417, 420);
  QCoreApplication::processEvents();
  const QSize small_pages = pages->size();
  form->resize(700, 800);
  QCoreApplication::processEvents();
  // The page control grows by exactly the window's growth: 700−417 = 283 wider and 800−420 = 380
  // taller, so it follows all four edges.
  EXPECT_EQ(pages->width() - small_pages.width(), 700 - 417);
  EXPECT_EQ(pages->height() - small_pages.height(), 800 - 420);
  // PBR is shown and events are processed so the grid takes its new size. Over 600 both ways means
  // it filled the enlarged page.
  pages->setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_GT(grid->height(), 600);
  EXPECT_GT(grid->width(), 600);
  // Back on the gateway page, index 4, so the splitter is laid out and its handle can be dragged.
  pages->setCurrentIndex(4);
  QCoreApplication::processEvents();

  // Dragging the splitter between the panes changes the width that is kept.
  auto* splitter = Find<QSplitter>("Splitter1");
  // Handle 1 sits between the first and second panes. Handle 0 of a QSplitter is never shown.
  QSplitterHandle* handle = splitter->handle(1);
  const QPoint middle = handle->rect().center();
  // All three mouse events use the handle's own coordinates, so moving 40 pixels right widens the
  // left pane by 40.
  QTest::mousePress(handle, Qt::LeftButton, {}, middle);
  QTest::mouseMove(handle, middle + QPoint(40, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(40, 0));
  // With no Panel6 stored the pane starts at 188, so the drag gives 228.
  EXPECT_EQ(form->gateway_page()->ImportPaneWidth(), 188 + 40);
  // Closing writes the properties: Panel6 gets the dragged 228, and Width gets the 700 set by
  // resize.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ws->settings().ReadText("WindowProperties", "Panel6"), "228");
  EXPECT_EQ(ws->settings().ReadText("WindowProperties", "Width"), "700");
}

TEST_F(MainWindowTest, SendFollowsThePageRulesAndTheGatewayLocksEditingPages) {
  Start();
  auto* pages = Find<QTabWidget>("PageControl1");
  auto* send = Find<QPushButton>("BitBtn2");
  // Send is on for PBR and PPBR (indices 0 and 1) and off elsewhere. Each switch also sets
  // active_page to the tab index.
  const bool send_enabled[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) {
    pages->setCurrentIndex(i);
    EXPECT_EQ(send->isEnabled(), send_enabled[i]) << i;
    EXPECT_EQ(static_cast<int>(ws->active_page), i);
  }
  // The flag is set directly, so the window sees it only on the next page change. That is why the
  // index is set again before checking.
  ws->flags.gateway_running = true;
  pages->setCurrentIndex(0);
  EXPECT_FALSE(send->isEnabled());
  // While the gateway runs, all four editing pages are disabled and only the gateway page stays
  // usable.
  for (const char* page : {"PBR", "PPBR", "UDG", "Options"})
    EXPECT_FALSE(Find<QWidget>(page)->isEnabled()) << page;
  EXPECT_TRUE(Find<QWidget>("TabSheet1")->isEnabled());
  // Clearing the flag and moving to PPBR re-enables the pages and Send, because PPBR is a page
  // that allows sending.
  ws->flags.gateway_running = false;
  pages->setCurrentIndex(1);
  EXPECT_TRUE(Find<QWidget>("PBR")->isEnabled());
  EXPECT_TRUE(send->isEnabled());
}

TEST_F(MainWindowTest, SaveWritesSettingsAndDaysThenDisablesItself) {
  // Both dates are fixed, so the PPBR day saves to the file for 15.03.2007 with the suffix (2).
  Start("[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n");
  Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
  // The "5" typed here must appear in the day file on its own CRLF-delimited line.
  QLineEdit* editor = OpenEditor(Find<QTableView>("StringGrid2"), 2, 1);
  ASSERT_NE(editor, nullptr);
  Type(editor, "5");
  Commit(editor);
  auto* save = Find<QPushButton>("BitBtn1");
  ASSERT_TRUE(save->isEnabled());
  // One click writes both the day and the settings, then turns the button off and clears
  // day_edited.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(ws->store.day_edited);
  EXPECT_NE(box.ReadCp1251("Data/15_03_2007(2).txt").find("\r\n5\r\n"), std::string::npos);
  // Series5 was not edited but is still written, so a save stores the series names as a whole.
  EXPECT_EQ(ws->settings().ReadText("Names", "Series5"), "График 5");
}

TEST_F(MainWindowTest, CloseAsksToSaveAndCancelKeepsTheWindowWithPropertiesWritten) {
  Start();
  // With Save on, close asks before letting the window go.
  ws->SetSaveEnabled(true);
  // The scripted answer goes to the next question. Cancel makes close return false and keeps the
  // window shown.
  scripted.Answer(DialogButton::kCancel);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(scripted.questions[0].text, "Сохранить изменения?");
  EXPECT_EQ(scripted.questions[0].type, DialogType::kWarning);
  EXPECT_EQ(scripted.questions[0].buttons, DialogButtons::kYesNoCancel);
  // Even a cancelled close has already stored the page shown and Visible=1.
  EXPECT_EQ(ws->settings().ReadText("WindowProperties", "Page"), "PBR");
  EXPECT_EQ(ws->settings().ReadText("WindowProperties", "Visible"), "1");

  // The properties are written once per run: a later page change is not stored.
  Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
  // Yes saves and lets the close finish. Page stays PBR although Options is now shown, because the
  // properties were stored on the first close.
  scripted.Answer(DialogButton::kYes);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ws->settings().ReadText("WindowProperties", "Page"), "PBR");
  EXPECT_EQ(ws->settings().ReadText("CurrentDate", "date1"), "15.03.2007");  // saved by "Да"
}

TEST_F(MainWindowTest, ACloseInTheMiddleOfAnEditAsksAndSavesWhatWasTyped) {
  Start();
  auto* grid = Find<QTableView>("StringGrid1");
  // Grid row 3, column 2 is the day's Cell(2, 3), because Cell takes the column first.
  QLineEdit* editor = OpenEditor(grid, 3, 2);
  ASSERT_NE(editor, nullptr);
  Type(editor, "5");
  EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isEnabled());  // lit while typing
  // Delete is an editing key, whatever text the keyboard gives it.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
  // RuleKeyOf gives no rule key for Delete, even though the event carries the DEL character as its
  // text.
  EXPECT_FALSE(ui::RuleKeyOf(del).has_value());
  // Escape gives the cell back what it held; typing again and closing keeps the value.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(2, 3), "");
  editor = OpenEditor(grid, 3, 2);
  ASSERT_NE(editor, nullptr);
  Type(editor, "5");
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(2, 3), "5");
  // Closing with the editor still open asks once. Yes saves the typed value to the PBR day file,
  // suffix (1).
  scripted.Answer(DialogButton::kYes);
  EXPECT_TRUE(form->close());
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(scripted.questions[0].text, "Сохранить изменения?");
  EXPECT_NE(box.ReadCp1251("Data/15_03_2007(1).txt").find("\r\n5\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, AGatewayStartedFromTheTrayLocksTheEditingPageShown) {
  Start();
  ui::TForm1Actions actions;
  // The action flips the running flag, so two clicks bring the pages back to their first state.
  actions.toggle_gateway = [this] { ws->flags.gateway_running = !ws->flags.gateway_running; };
  form->SetActions(std::move(actions));
  form->ImBtnClick();  // what the tray's "Шлюз" runs
  // The PBR page already shown is locked at once, with no page change needed, unlike when the flag
  // is set directly.
  EXPECT_FALSE(Find<QWidget>("PBR")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("BitBtn2")->isEnabled());
  form->ImBtnClick();
  EXPECT_TRUE(Find<QWidget>("PBR")->isEnabled());
}

TEST_F(MainWindowTest, CloseWithNothingToSaveAsksNothing) {
  Start();
  // With Save off, close asks nothing and still writes AutoUpdate Check as 0.
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(scripted.questions.empty());
  EXPECT_EQ(ws->settings().ReadText("AutoUpdate", "Check"), "0");
}

TEST_F(MainWindowTest, FailedSaveShowsTheErrorAndTheWindowStaysUsable) {
  Start("[CurrentDate]\ndate1=15.03.2007\n");
  // The day-file directory is a plain file: writing a day into it fails.
  box.WriteFile("notadir", "x");
  ws->options.day_dir = box.Path("notadir/");
  ws->SetSaveEnabled(true);
  // The failure is reported once, with the path in its text, and Save stays on so the save can be
  // tried again.
  QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton);
  ASSERT_EQ(scripted.errors.size(), 1u);
  EXPECT_NE(scripted.errors[0].find("notadir"), std::string::npos);
  EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isEnabled());
  // Answering "Да" at close with the same fault keeps the window: nothing is lost.
  scripted.Answer(DialogButton::kYes);
  // Close tries the save again, gets a second error and returns false.
  EXPECT_FALSE(form->close());
  EXPECT_EQ(scripted.errors.size(), 2u);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, JournalReachesStatusBarAndPanes) {
  Start();
  // The journal's latest line shows in the status bar's first QLabel.
  ws->journal().WriteJournal("Соединение установлено");
  auto* bar = Find<QStatusBar>("StatusBar1");
  auto labels = bar->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(labels.front()->text(), "Соединение установлено");
  ws->journal().AddPaneLine(JournalPane::kMemOut, "Передано 48 точек");
  auto* mem_out = Find<ui::JournalView>("MemOut");
  auto* mem_in = Find<ui::JournalView>("MemIn");
  // Pane lines get a time-stamp prefix that ends in "] ", so only the end of the line is compared.
  EXPECT_TRUE(mem_out->toPlainText().endsWith("] Передано 48 точек"));
  ws->journal().AddPaneLine(JournalPane::kMemIn, "Файл принят");
  // Clearing empties both the view and the stored lines of that pane. The other pane keeps its
  // line.
  mem_out->clear_action()->trigger();
  EXPECT_TRUE(mem_out->toPlainText().isEmpty());
  EXPECT_TRUE(ws->journal().PaneLines(JournalPane::kMemOut).empty());
  EXPECT_TRUE(mem_in->toPlainText().endsWith("] Файл принят"));
}

// Lines written while the gateway page is hidden show from their start, time
// stamp included, once the page is shown; the newest line is in view.
TEST_F(MainWindowTest, PanesFilledWhileHiddenShowTheStartOfTheNewestLine) {
  // Starting on PBR keeps the gateway page hidden while 60 long lines go into each pane.
  Start("[WindowProperties]\nPage=PBR\n");
  const std::string tail(300, 'x');
  for (int i = 0; i < 60; ++i) {
    ws->journal().AddPaneLine(JournalPane::kMemIn, "Файл " + std::to_string(i) + " принят " + tail);
    ws->journal().AddPaneLine(JournalPane::kMemOut, "График " + std::to_string(i) + " " + tail);
  }
  Find<QTabWidget>("PageControl1")->setCurrentIndex(static_cast<int>(Page::kGateway));
  QCoreApplication::processEvents();
  for (const char* name : {"MemIn", "MemOut"}) {
    auto* pane = Find<ui::JournalView>(name);
    // Lines over 300 characters make a horizontal range. The bar rests at 0 so line starts show,
    // and the vertical bar rests at its maximum so the newest line shows.
    EXPECT_GT(pane->horizontalScrollBar()->maximum(), 0) << name;
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0) << name;
    EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum()) << name;
    EXPECT_GT(pane->verticalScrollBar()->maximum(), 0) << name;
  }
}

TEST_F(MainWindowTest, TrayMenuNamesTheGatewayActionAndTogglesTheWindow) {
  Start();
  ui::TrayIcon* tray = form->tray();
  QStringList items;
  // Separators are listed as "-" so the menu's order and texts compare as one list. The first item
  // keeps its trailing space.
  for (QAction* a : tray->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items, (QStringList{"Редактор ", "Шлюз", "-", "Выход"}));
  // UpdateMenu names the gateway action after the running flag.
  tray->UpdateMenu();
  EXPECT_EQ(tray->gateway_action()->text(), "Запустить шлюз");
  ws->flags.gateway_running = true;
  tray->UpdateMenu();
  EXPECT_EQ(tray->gateway_action()->text(), "Остановить шлюз");
  // The tray image does not change through UpdateMenu. It follows the flag only after Changed() is
  // called.
  EXPECT_FALSE(tray->showing_running_image());
  ws->Changed();
  EXPECT_TRUE(tray->showing_running_image());

  // ToggleMainWindow hides a shown window, and on the second call shows it again, not minimized.
  form->ToggleMainWindow();
  EXPECT_FALSE(form->isVisible());
  form->ToggleMainWindow();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isMinimized());
}

TEST_F(MainWindowTest, ActionsGivenLaterRunThroughTheButtonsWithErrorsShown) {
  Start();
  int toggles = 0;
  ui::TForm1Actions actions;
  actions.toggle_gateway = [&] { ++toggles; };
  actions.send_to_oik = [] { throw StoppingError("Нет связи с сервером"); };
  // Actions set after start are used by ImBtn and by the tray's gateway action alike, giving two
  // toggles.
  form->SetActions(actions);
  QTest::mouseClick(Find<QPushButton>("ImBtn"), Qt::LeftButton);
  form->tray()->gateway_action()->trigger();
  EXPECT_EQ(toggles, 2);
  // A StoppingError thrown by send_to_oik is caught and shown, with a full stop added to its
  // message.
  QTest::mouseClick(Find<QPushButton>("BitBtn2"), Qt::LeftButton);
  ASSERT_EQ(scripted.errors.size(), 1u);
  EXPECT_EQ(scripted.errors[0], "Нет связи с сервером.");
  // Buttons without an action do nothing.
  QTest::mouseClick(Find<QPushButton>("BitBtn7"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("BitBtn10"), Qt::LeftButton);
  EXPECT_EQ(scripted.errors.size(), 1u);
}

TEST_F(MainWindowTest, HiddenAtLastExitStaysVisibleWithoutATray) {
  // Visible=0 asks for a hidden start, but without a tray the window is shown anyway.
  Start("[WindowProperties]\nVisible=0\n");
  QCoreApplication::processEvents();
  // No tray on this desktop: hiding would leave no way back to the window.
  EXPECT_FALSE(form->tray()->available());
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace trelvo
