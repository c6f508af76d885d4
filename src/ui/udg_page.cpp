#include "ui/udg_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/auto_size_columns.h"

namespace trelvo::ui {

UdgPage::UdgPage(QWidget* parent) : QWidget(parent) {
  history_ = new QTableWidget(0, 6, this);
  history_->setObjectName(QStringLiteral("GridCmd"));
  history_->setHorizontalHeaderLabels(
      {QStringLiteral("Время создания"), QStringLiteral("Тип команды"), QStringLiteral("Начало"),
       QStringLiteral("Конец"), QStringLiteral("Значение"), QStringLiteral("ФИО")});
  history_->verticalHeader()->hide();
  history_->verticalHeader()->setDefaultSectionSize(17);
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setSelectionBehavior(QAbstractItemView::SelectRows);
  AutoSizeColumns(history_, false);

  create_ = new QPushButton(QStringLiteral("Создать команду…"), this);
  create_->setObjectName(QStringLiteral("BitBtn4"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(create_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("История команд:"), this));
  layout->addWidget(history_, 1);
  layout->addLayout(buttons);
}

}  // namespace trelvo::ui
