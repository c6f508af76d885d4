/*
 * Checks the message-box helpers against the texts and results the program expects.
 * BuildDialogMessageBox picks its title and Russian button texts from the dialog type and button
 * set, while BuildErrorBox has a fixed title and icon. ShowDialogMessage returns the button that
 * was pressed. To press that button, a zero-delay timer is queued before the modal box opens and
 * runs once the box's event loop has started. QtFileFilter turns "|"-separated filters into Qt
 * filter strings.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/qt_operator.h"

namespace trelvo::ui {
namespace {

// Sorting makes the comparison independent of the order Qt lays out the buttons in.
QStringList ButtonTexts(const QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* b : box.buttons()) texts << b->text();
  texts.sort();
  return texts;
}

TEST(MessageBoxTest, TitlesAndRussianButtonsFollowTypeAndKind) {
  struct Case {
    DialogType type;
    DialogButtons buttons;
    const char* title;
    QStringList button_texts;
  } cases[] = {
      {DialogType::kError, DialogButtons::kOk, "Ошибка", {"OK"}},
      {DialogType::kInformation, DialogButtons::kOk, "Редактор ДГ", {"OK"}},
      {DialogType::kWarning, DialogButtons::kOk, "Предупреждение", {"OK"}},
      {DialogType::kWarning, DialogButtons::kYesNo, "Подтверждение", {"Да", "Нет"}},
      {DialogType::kWarning, DialogButtons::kYesNoCancel, "Подтверждение", {"Да", "Нет", "Отмена"}},
  };
  // The title follows the type, and for warnings the buttons too: Yes/No sets get the confirmation
  // title, while a bare OK gets the warning title.
  for (const auto& c : cases) {
    auto box = BuildDialogMessageBox(nullptr, "текст", c.type, c.buttons);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
    QStringList expected = c.button_texts;
    expected.sort();
    EXPECT_EQ(ButtonTexts(*box), expected) << c.title;
    EXPECT_EQ(box->text(), "текст");
  }
  // The error box does not use the dialog titles. It carries the program's full name and the
  // Critical icon.
  auto error = BuildErrorBox(nullptr, "Файл не найден.");
  EXPECT_EQ(error->windowTitle(), "Редактор диспетчерских графиков");
  EXPECT_EQ(error->icon(), QMessageBox::Critical);
  EXPECT_EQ(ButtonTexts(*error), QStringList{"OK"});
}

// Presses the button with the given text in the modal box once it is up.
void PressWhenShown(const QString& text) {
  // The zero timer fires after ShowDialogMessage has entered its modal loop, so the active modal
  // widget is the box. If no button matches, the box is rejected before failing, so the test
  // cannot hang.
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == text) return b->click();
    }
    box->reject();
    FAIL() << "no button " << text.toStdString();
  });
}

TEST(MessageBoxTest, ShownBoxReturnsThePressedButton) {
  // A safety net: whatever happens, no box outlives the test.
  QTimer guard;
  guard.setSingleShot(true);
  // After five seconds the guard closes any modal box still open, so a missed press cannot block
  // the run.
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(5000);
  const struct {
    const char* press;
    DialogButtons buttons;
    DialogButton expected;
  } cases[] = {{"Отмена", DialogButtons::kYesNoCancel, DialogButton::kCancel},
               {"Да", DialogButtons::kYesNoCancel, DialogButton::kYes},
               {"Нет", DialogButtons::kYesNo, DialogButton::kNo},
               {"OK", DialogButtons::kOk, DialogButton::kOk}};
  for (const auto& c : cases) {
    // Each press is queued just before its own box opens, so only one box is up at a time.
    PressWhenShown(QString::fromUtf8(c.press));
    EXPECT_EQ(ShowDialogMessage(nullptr, "Сохранить изменения?", DialogType::kWarning, c.buttons),
              c.expected)
        << c.press;
  }
}

TEST(MessageBoxTest, FileFiltersBecomeQtFilters) {
  // Each name|patterns pair becomes "name (patterns)", with pairs joined by ";;" and semicolons
  // between patterns turned into spaces. Text without "|" passes through unchanged.
  EXPECT_EQ(QtFileFilter("Файлы XML|*.xml"), "Файлы XML (*.xml)");
  EXPECT_EQ(QtFileFilter("Таблицы|*.xls;*.xlsx|Все файлы|*.*"),
            "Таблицы (*.xls *.xlsx);;Все файлы (*.*)");
  EXPECT_EQ(QtFileFilter("*.xml"), "*.xml");
}

}  // namespace
}  // namespace trelvo::ui
