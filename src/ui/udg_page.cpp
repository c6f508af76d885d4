/*
 * Shows the command history in a read-only, row-selecting table and loads the history file lazily.
 * SetHistoryFile records the path and marks it unloaded; the file is read at once when the page is
 * visible, otherwise by showEvent on the next show. loaded_ is set before reading, so a load that
 * stops on an error is not retried on the next show.
 */
#include "ui/udg_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/auto_size_columns.h"
#include "ui/command_history_model.h"

namespace trelvo::ui {

UdgPage::UdgPage(QWidget* parent) : QWidget(parent) {
  model_ = new CommandHistoryModel(this);
  history_ = new QTableView(this);
  history_->setObjectName(QStringLiteral("GridCmd"));
  history_->setModel(model_);
  history_->verticalHeader()->hide();
  // Fixed 17-pixel rows that the user cannot resize.
  history_->verticalHeader()->setDefaultSectionSize(17);
  history_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setSelectionBehavior(QAbstractItemView::SelectRows);
  AutoSizeColumns(history_, false);

  create_ = new QPushButton(QStringLiteral("Создать команду…"), this);
  create_->setObjectName(QStringLiteral("BitBtn5"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(create_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("История команд:"), this));
  layout->addWidget(history_, 1);
  layout->addLayout(buttons);
}

const std::vector<CommandHistoryRow>& UdgPage::rows() const { return model_->rows(); }

void UdgPage::SetHistoryFile(std::string path) {
  path_ = std::move(path);
  loaded_ = false;
  if (isVisible()) LoadCommandHistory();
}

void UdgPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // With no path set, the grid stays empty.
  if (!loaded_ && !path_.empty()) LoadCommandHistory();
}

bool UdgPage::LoadCommandHistory() {
  loaded_ = true;
  CommandHistory history = trelvo::LoadCommandHistory(path_);
  model_->SetRows(std::move(history.rows));
  // Columns are fitted again, since the loaded texts set their widths.
  AutoSizeColumns(history_, false);
  return history.complete;
}

}  // namespace trelvo::ui
