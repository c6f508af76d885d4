#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "oik/command_history.h"

namespace trelvo::ui {

// The rows of the command history as GridCmd shows them, read-only, under the
// headings "Время создания", "Тип команды", "Начало", "Конец", "Значение", "ФИО".
class CommandHistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CommandHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

  const std::vector<CommandHistoryRow>& rows() const { return rows_; }
  void SetRows(std::vector<CommandHistoryRow> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<CommandHistoryRow> rows_;
};

}  // namespace trelvo::ui
