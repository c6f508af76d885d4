/*
 * Holds the command history rows behind a read-only Qt table. SetRows replaces the whole list
 * inside a model reset. Each cell shows the text at its column's position in its row, under six
 * fixed headings.
 */
#include "ui/command_history_model.h"

namespace trelvo::ui {
namespace {

const char* const kHeadings[] = {"Время создания", "Тип команды", "Начало",
                                 "Конец",          "Значение",    "ФИО"};

}  // namespace

void CommandHistoryModel::SetRows(std::vector<CommandHistoryRow> rows) {
  // Because of the reset, views re-read every row and drop any selection.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int CommandHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CommandHistoryModel::columnCount(const QModelIndex& parent) const {
  // The column count comes from the headings, so data expects each row to hold at least six texts.
  return parent.isValid() ? 0 : static_cast<int>(std::size(kHeadings));
}

QVariant CommandHistoryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(rows_[static_cast<size_t>(index.row())][index.column()]);
}

QVariant CommandHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(std::size(kHeadings)))
    return {};
  return QString::fromUtf8(kHeadings[section]);
}

}  // namespace trelvo::ui
