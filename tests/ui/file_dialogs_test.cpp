// Qt's own file dialog as the program shows it: Russian file types and dates.
#include "ui/file_dialogs.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "support/sandbox.h"
#include "ui/qt_texts.h"

namespace trelvo {
namespace {

TEST(FileDialogsTest, FoldersAndDatesReadInRussian) {
  testing::Sandbox box;
  std::filesystem::create_directories(box.Path("Data"));
  const std::string file = box.WriteFile("pbr.xml", "<PBR/>");
  // tm_year counts from 1900 and tm_mon from zero. tm_isdst -1 lets mktime decide on daylight
  // saving, so the stamp is the local time that the view formats back.
  struct tm local = {};
  local.tm_year = 107, local.tm_mon = 2, local.tm_mday = 15, local.tm_hour = 9, local.tm_min = 5;
  local.tm_isdst = -1;
  const utimbuf times{mktime(&local), mktime(&local)};
  ASSERT_EQ(utime(file.c_str(), &times), 0);

  ui::MissingQtTexts texts;
  QCoreApplication::installTranslator(&texts);
  auto dialog = ui::BuildFileDialog(nullptr, "Открыть", QString::fromStdString(box.dir()), "");
  // Only Qt's widget dialog has the QTreeView that findChild looks for.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->show();
  auto* view = dialog->findChild<QTreeView*>();
  ASSERT_NE(view, nullptr);
  auto row_of = [&](const QString& name) -> int {
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
      if (view->model()->index(r, 0, root).data().toString() == name) return r;
    }
    return -1;
  };
  // The file system model fills its rows asynchronously, so the test waits for both entries before
  // it reads any column.
  ASSERT_TRUE(QTest::qWaitFor([&] { return row_of("pbr.xml") >= 0 && row_of("Data") >= 0; }));
  const QModelIndex root = view->rootIndex();
  // In Qt's file system model, column 3 is the modification date and column 2 is the type.
  EXPECT_EQ(view->model()->index(row_of("pbr.xml"), 3, root).data().toString(), "15.03.2007 9:05");
  EXPECT_EQ(view->model()->index(row_of("Data"), 2, root).data().toString(), "Папка");
  dialog->close();
  QCoreApplication::removeTranslator(&texts);
}

}  // namespace
}  // namespace trelvo
