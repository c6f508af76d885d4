/*
 * Builds the options page's fixed 10×3 series table and keeps it in step with the workstation's
 * series names and addresses. Edits to a name or address cell go through CellChanged into the
 * workstation. Refresh writes the workstation back into the items, with refreshing_ set so the
 * resulting itemChanged signals are not sent back as edits. paintEvent draws separator lines over
 * the standard painting.
 */
#include "ui/series_table.h"

#include <QHeaderView>
#include <QPainter>

#include "core/window_rules/guarded_action.h"
#include "core/window_rules/key_rules.h"
#include "core/window_rules/options_editing.h"
#include "core/workstation.h"
#include "ui/filtered_item_delegate.h"

namespace trelvo::ui {
namespace {

// Column widths with the grid line: 37, 104 and 83 pixels of cell each.
constexpr int kColumnWidths[] = {38, 105, 84};

QTableWidgetItem* FixedItem(const QString& text, const QPalette& palette) {
  auto* item = new QTableWidgetItem(text);
  // Enabled only: heading and kind cells can be neither selected nor edited.
  item->setFlags(Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignCenter);
  item->setBackground(palette.button());
  return item;
}

}  // namespace

SeriesTable::SeriesTable(Workstation& ws, QWidget* parent)
    : QTableWidget(kRows, 3, parent), ws_(ws) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  for (int r = 0; r < kRows; ++r) setRowHeight(r, kRowHeight);
  for (int c = 0; c < 3; ++c) setColumnWidth(c, kColumnWidths[c]);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  const QPalette pal = palette();
  setItem(0, 0, FixedItem(QStringLiteral("Набор"), pal));
  setItem(0, 1, FixedItem(QStringLiteral("Название"), pal));
  setItem(0, 2, FixedItem(QStringLiteral("Адрес"), pal));
  // Column 0 of rows 1–4 and 5–8 is merged into one label for each kind. Row 9 stays a single
  // cell.
  setSpan(1, 0, 4, 1);
  setItem(1, 0, FixedItem(QStringLiteral("ПБР"), pal));
  setSpan(5, 0, 4, 1);
  setItem(5, 0, FixedItem(QStringLiteral("ППБР"), pal));
  setItem(9, 0, FixedItem(QStringLiteral("УДГ"), pal));
  for (int r = 1; r < kRows; ++r) {
    // Every name and address cell gets an item, so item(r, 1) and item(r, 2) are never null in
    // Refresh.
    for (int c = 1; c <= 2; ++c) setItem(r, c, new QTableWidgetItem());
  }
  setItemDelegate(new FilteredItemDelegate(
      [](const QModelIndex& index, char32_t key, const QString&) {
        return FilterSeriesTableKey(index.column(), key);
      },
      this));
  // With scroll bars off, the widget is exactly its cells plus the frame: 38+105+84 = 227 wide and
  // 10×18 = 180 high, plus two frame widths each way.
  setFixedSize(kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2] + 2 * frameWidth(),
               kRows * kRowHeight + 2 * frameWidth());
  connect(this, &QTableWidget::itemChanged, this, &SeriesTable::CellChanged);
}

void SeriesTable::CellChanged(QTableWidgetItem* item) {
  if (refreshing_) return;
  const int r = item->row();
  const std::string text = item->text().toStdString();
  RunGuarded(ws_.op(), [&] {
    if (item->column() == 1) EditSeriesName(ws_, r, text);
    // Column 0 items are not editable, so only these two columns reach here.
    if (item->column() == 2) EditSeriesAddress(ws_, r, text);
  });
}

void SeriesTable::Refresh() {
  refreshing_ = true;
  for (int r = 1; r < kRows; ++r) {
    const SeriesEntry& series = ws_.options.series[r - 1];
    const QString name = QString::fromStdString(series.name);
    const QString address = QString::fromStdString(series.address);
    // Only texts that differ are set; matching cells are left untouched.
    if (item(r, 1)->text() != name) item(r, 1)->setText(name);
    if (item(r, 2)->text() != address) item(r, 2)->setText(address);
  }
  refreshing_ = false;
}

void SeriesTable::paintEvent(QPaintEvent* event) {
  QTableWidget::paintEvent(event);
  // Lines under the headings, between the PBR, PPBR and UDG rows, right of the
  // kind labels and between names and addresses.
  QPainter painter(viewport());
  painter.setPen(kSeriesLineColour);
  const int width = viewport()->width();
  const int height = viewport()->height();
  // The lines follow the 18-pixel rows: 17 under the headings, 17+4×18 = 89 between PBR and PPBR,
  // and 89+72 = 161 above UDG. x = 37 is right of column 0, and 38+104 = 142 lies between names
  // and addresses.
  for (int y : {17, 89, 161}) painter.drawLine(0, y, width, y);
  for (int x : {37, 142}) painter.drawLine(x, 0, x, height);
}

}  // namespace trelvo::ui
