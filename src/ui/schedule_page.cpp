#include "ui/schedule_page.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/schedule/day_store.h"
#include "core/schedule/schedule_editing.h"
#include "core/schedule/schedule_minutes.h"
#include "core/settings/chart_settings.h"
#include "core/window_rules/guarded_action.h"
#include "core/workstation.h"
#include "ui/auto_size_columns.h"
#include "ui/day_schedule_model.h"
#include "ui/schedule_chart.h"
#include "ui/schedule_grid.h"

namespace trelvo::ui {
namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

bool SameCells(const DaySchedule& a, const DaySchedule& b) {
  for (int c = 0; c < DaySchedule::kColumns; ++c) {
    for (int r = 0; r < DaySchedule::kRows; ++r) {
      if (a.Cell(c, r) != b.Cell(c, r)) return false;
    }
  }
  return true;
}

}  // namespace

SchedulePage::SchedulePage(Workstation& ws, ScheduleKind kind, QWidget* parent)
    : QWidget(parent), ws_(ws), kind_(kind) {
  model_ = new DayScheduleModel(ws, kind, this);
  grid_ = new ScheduleGrid(
      model_, [&ws] { return ws.decimal_separator; }, this);
  grid_->setObjectName(kind == ScheduleKind::kPbr ? QStringLiteral("StringGrid1")
                                                  : QStringLiteral("StringGrid2"));
  chart_ = new ScheduleChart(this);
  chart_->hide();
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("ChartSplitter%1").arg(KindNumber(kind)));
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(grid_);
  splitter_->addWidget(chart_);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 2);

  chart_toggle_ = new QToolButton(this);
  chart_toggle_->setObjectName(QStringLiteral("ChartToggle%1").arg(KindNumber(kind)));
  chart_toggle_->setText(QStringLiteral("График"));
  chart_toggle_->setCheckable(true);
  oik_button_ = new QToolButton(this);
  oik_button_->setObjectName(QStringLiteral("OikCompare%1").arg(KindNumber(kind)));
  oik_button_->setText(QStringLiteral("Что в ОИК"));
  oik_button_->setCheckable(true);
  oik_button_->hide();
  oik_summary_ = new QLabel(this);
  oik_summary_->setObjectName(QStringLiteral("OikSummary%1").arg(KindNumber(kind)));
  auto* bar = new QHBoxLayout();
  bar->setSpacing(4);
  bar->addWidget(chart_toggle_);
  bar->addWidget(oik_button_);
  bar->addWidget(oik_summary_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(splitter_, 1);
  layout->addLayout(bar);

  date_control_ = new QDateEdit(grid_->viewport());
  date_control_->setObjectName(QStringLiteral("DateTimePicker%1").arg(KindNumber(kind)));
  date_control_->setDisplayFormat(kDateFormat);
  date_control_->setCalendarPopup(true);
  date_control_->setFrame(false);
  date_control_->hide();
  date_control_->installEventFilter(this);
  // A pick in the calendar sets the date twice on its way (on the press and on
  // the release): it counts once the calendar has closed, so the question about
  // the day left is asked once.
  calendar_popup_ = date_control_->calendarWidget()->window();
  calendar_popup_->installEventFilter(this);
  grid_->setRowHeight(0, date_control_->sizeHint().height());

  // The grid starts on the first value, so that reaching it by the keyboard does
  // not count as choosing the date cell.
  grid_->setCurrentIndex(model_->index(1, 1));
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { CellSelected(current); });
  connect(grid_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { CellSelected(index); });
  connect(date_control_, &QDateEdit::dateChanged, this, [this] { DatePicked(); });
  connect(grid_->clear_action(), &QAction::triggered, this,
          [this] { RunGuarded(ws_.op(), [this] { ClearShownDay(ws_); }); });
  connect(chart_toggle_, &QToolButton::toggled, this, &SchedulePage::ChartToggled);
  connect(oik_button_, &QToolButton::toggled, this, &SchedulePage::OikToggled);
}

void SchedulePage::CellSelected(const QModelIndex& index) {
  if (refreshing_ || index.row() != 0 || index.column() != 0) return;
  ShowDateControl();
}

void SchedulePage::ShowDateControl() {
  ws_.store.date_control_shown[DayIndex(kind_)] = true;
  PlaceDateControl();
  date_control_->show();
  date_control_->raise();
  date_control_->setFocus(Qt::OtherFocusReason);
  // Typing starts at the day, whichever part was chosen the last time.
  date_control_->setSelectedSection(QDateTimeEdit::DaySection);
}

void SchedulePage::PlaceDateControl() {
  const QRect cell = grid_->visualRect(model_->index(0, 0));
  date_control_->setGeometry(cell.left() + 2, cell.top() + 2, cell.width() + 1, cell.height());
}

void SchedulePage::DatePicked() {
  if (refreshing_ || calendar_popup_->isVisible()) return;
  const std::string text = date_control_->date().toString(kDateFormat).toStdString();
  RunGuarded(ws_.op(), [&] { SetDateControlText(ws_, kind_, text); });
}

bool SchedulePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == calendar_popup_ && event->type() == QEvent::Hide)
    QTimer::singleShot(0, this, [this] { DatePicked(); });
  // Leaving the date control without picking commits the date it shows; the
  // calendar drop-down taking the focus is not leaving it.
  if (watched == date_control_ && event->type() == QEvent::FocusOut && !refreshing_ &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
      ws_.store.date_control_shown[DayIndex(kind_)]) {
    RunGuarded(ws_.op(), [this] { CommitDateText(ws_, kind_); });
  }
  return QWidget::eventFilter(watched, event);
}

void SchedulePage::Refresh() {
  refreshing_ = true;
  const DaySchedule& day = ws_.Day(kind_);
  if (!shown_day_ || !SameCells(*shown_day_, day)) {
    model_->Refresh();
    FitColumns();  // whatever changed the day, its columns fit it
    shown_day_ = day;
  }
  const QDate date = QDate::fromString(QString::fromStdString(ws_.DateControl(kind_)), kDateFormat);
  if (date.isValid() && date != date_control_->date()) date_control_->setDate(date);
  ApplyChartShown();
  UpdateChart();
  const bool shown = ws_.store.date_control_shown[DayIndex(kind_)];
  if (!shown) {
    date_control_->hide();
  } else if (date_control_->isHidden()) {
    PlaceDateControl();
    date_control_->show();
  }
  refreshing_ = false;
}

int SchedulePage::DateControlWidth() const {
  // The control's text field shows the widest date with the line editor's
  // margins (2 pixels a side) and the cursor; the rest of the control, the
  // drop-down button, comes from the style. The size hint alone leaves the
  // last digit under the button in some styles.
  const QFontMetrics metrics(date_control_->font());
  int digit = 0;
  for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
  const int text = 8 * digit + 2 * metrics.horizontalAdvance(QChar('.'));
  QStyleOptionComboBox option;
  option.initFrom(date_control_);
  option.editable = true;
  option.frame = false;
  option.rect = QRect(0, 0, 200, date_control_->sizeHint().height());
  const QRect field = date_control_->style()->subControlRect(
      QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, date_control_);
  return std::max(date_control_->sizeHint().width(),
                  text + 5 + option.rect.width() - field.width());
}

void SchedulePage::FitColumns() {
  AutoSizeColumns(grid_, true);
  // The date control lies over cell (0,0), 1 pixel wider than the cell (the
  // column without its grid line): the column is as wide as the control needs to
  // show the whole date in the font in use, and never narrower than 61 pixels.
  const int grid_line = grid_->showGrid() ? 1 : 0;
  const int date_width = DateControlWidth() - 1 + grid_line;
  if (grid_->columnWidth(0) < date_width) grid_->setColumnWidth(0, date_width);
}

void SchedulePage::ApplyChartShown() {
  const bool shown = ws_.window.chart_shown;
  if (chart_toggle_->isChecked() != shown) {
    const QSignalBlocker block(chart_toggle_);
    chart_toggle_->setChecked(shown);
  }
  if (chart_->isVisibleTo(this) == shown) return;
  chart_->setVisible(shown);
  oik_button_->setVisible(shown);
  oik_summary_->setVisible(shown);
  if (!shown) {
    DropComparison();
  } else if (!chart_sized_ && splitter_->height() > 0) {
    // The first time, the chart takes two fifths of the page; the operator's
    // dragging is kept after that.
    chart_sized_ = true;
    const int total = splitter_->height();
    splitter_->setSizes({total - total * 2 / 5, total * 2 / 5});
  }
}

void SchedulePage::ChartToggled(bool shown) {
  ws_.window.chart_shown = shown;
  RunGuarded(ws_.op(), [&] { WriteChartShown(ws_.settings(), shown); });
  // Both schedule pages follow the one setting.
  ws_.Changed();
}

void SchedulePage::UpdateChart() {
  if (!chart_->isVisibleTo(this)) return;  // a hidden chart costs nothing
  const DaySchedule& day = ws_.Day(kind_);
  if (!compared_date_.empty() &&
      (day.DateText() != compared_date_ || ws_.options.time_shift_index != compared_shift_)) {
    DropComparison();
  }
  const char separator = ws_.decimal_separator;
  bool changed = false;
  for (int column = 1; column <= ScheduleChart::kSeries; ++column) {
    std::array<std::string, DaySchedule::kRows> cells;
    for (int row = 0; row < DaySchedule::kRows; ++row) cells[row] = day.Cell(column, row);
    if (charted_[column] == cells && charted_separator_ == separator) continue;
    const DayMinutes minutes = FillDayMinutes(ColumnPoints(day, column, separator));
    chart_->SetSeries(column - 1, QString::fromStdString(cells[0]), minutes);
    for (SeriesComparison& series : comparison_) {
      if (series.column != column) continue;
      series.sent = minutes;
      Compare(series);
    }
    charted_[column] = std::move(cells);
    changed = true;
  }
  charted_separator_ = separator;
  if (changed && !comparison_.empty()) ShowComparison();
}

void SchedulePage::OikToggled(bool on) {
  if (!on) {
    DropComparison();
    return;
  }
  std::vector<SeriesComparison> read;
  bool done = false;
  if (oik_reader_) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    done = RunGuarded(ws_.op(), [&] { read = oik_reader_(kind_); });
    QGuiApplication::restoreOverrideCursor();
  }
  if (!done) {
    DropComparison();
    return;
  }
  comparison_ = std::move(read);
  compared_date_ = ws_.Day(kind_).DateText();
  compared_shift_ = ws_.options.time_shift_index;
  ShowComparison();
  // A comparison with nothing to compare stays a line of text.
  if (comparison_.empty()) {
    const QSignalBlocker block(oik_button_);
    oik_button_->setChecked(false);
  }
}

void SchedulePage::ShowComparison() {
  std::vector<ScheduleChart::Held> held;
  size_t differing = 0;
  for (const SeriesComparison& series : comparison_) {
    held.push_back({series.column - 1, series.held, series.differing});
    differing += series.differing.size();
  }
  chart_->SetHeld(std::move(held));
  oik_summary_->setText(QString::fromStdString(ComparisonSummary(comparison_)));
  oik_summary_->setStyleSheet(comparison_.empty() ? QString()
                              : differing > 0     ? QStringLiteral("color: #c81818;")
                                                  : QStringLiteral("color: #1e7a1e;"));
}

void SchedulePage::DropComparison() {
  comparison_.clear();
  compared_date_.clear();
  chart_->ClearHeld();
  oik_summary_->clear();
  oik_summary_->setStyleSheet(QString());
  if (oik_button_->isChecked()) {
    const QSignalBlocker block(oik_button_);
    oik_button_->setChecked(false);
  }
}

}  // namespace trelvo::ui
