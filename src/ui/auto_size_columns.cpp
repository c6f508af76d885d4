#include "ui/auto_size_columns.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "core/window_rules/column_fitting.h"

namespace trelvo::ui {
namespace {

// Widths of texts in one font. Every digit is measured as the font's widest
// digit, so texts that differ only in their digits (dates, times, values)
// cost one measurement: a history of ten thousand commands fits in a few
// measurements instead of sixty thousand, and no text is ever given less room
// than it takes.
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : metrics_(font) {
    int widest = -1;
    for (char d = '0'; d <= '9'; ++d) {
      const int w = metrics_.horizontalAdvance(QChar::fromLatin1(d));
      if (w > widest) {
        widest = w;
        widest_digit_ = QChar::fromLatin1(d);
      }
    }
  }

  int Width(QString text) {
    for (QChar& c : text) {
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = widest_digit_;
    }
    // Rows next to one another mostly look alike.
    if (text == last_text_) return last_width_;
    auto found = widths_.constFind(text);
    const int w = found != widths_.constEnd() ? *found : metrics_.horizontalAdvance(text);
    if (found == widths_.constEnd()) widths_.insert(text, w);
    last_text_ = text;
    last_width_ = w;
    return w;
  }

 private:
  QFontMetrics metrics_;
  QChar widest_digit_ = QLatin1Char('0');
  QHash<QString, int> widths_;
  QString last_text_;
  int last_width_ = 0;
};

}  // namespace

void AutoSizeColumns(QTableView* grid, bool schedule_grid) {
  const QAbstractItemModel* model = grid->model();
  if (!model) return;
  TextWidths texts(grid->font());
  const bool headings = !grid->horizontalHeader()->isHidden();
  std::vector<int> widest(static_cast<size_t>(model->columnCount()), 0);
  for (int c = 0; c < model->columnCount(); ++c) {
    int& w = widest[static_cast<size_t>(c)];
    if (headings) w = texts.Width(model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
      w = std::max(w, texts.Width(model->index(r, c).data().toString()));
  }
  const int line_width = grid->showGrid() ? 1 : 0;
  const std::vector<int> widths = FittedColumnWidths(widest, schedule_grid, line_width);
  for (size_t c = 0; c < widths.size(); ++c) grid->setColumnWidth(static_cast<int>(c), widths[c]);
}

}  // namespace trelvo::ui
