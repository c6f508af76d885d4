/*
 * Builds the gateway page: a status group that stays hidden until the first ShowStatus, a splitter
 * with the import and transfer journal panes each under a heading, and four named buttons that the
 * accessors hand out for others to connect. ShowGatewayState and ShowStatus only change texts,
 * colours and enabled state. The import pane's width is recorded on each drag and restored by
 * SetImportPaneWidth.
 */
#include "ui/gateway_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/workstation.h"
#include "gateway/gateway_status.h"
#include "ui/journal_view.h"

namespace trelvo::ui {
namespace {

// The pane is moved into a new margin-free panel, so the heading sits one pixel above it.
QWidget* HeadedPane(const QString& heading, QWidget* pane, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(new QLabel(heading, panel));
  layout->addWidget(pane);
  return panel;
}

// One line of the status: a long file name is cut in the middle with "…" rather
// than widening the window; the whole line is in its tooltip.
class StatusLine : public QLabel {
 public:
  // The Ignored horizontal policy lets the layout give the line any width down to 80 pixels,
  // however long its text; the Fixed vertical policy keeps it one line high.
  StatusLine(const char* name, QWidget* parent) : QLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(80);
  }

 protected:
  // This replaces QLabel's own painting; ElideMiddle keeps the beginning and the end of a long
  // path and drops the middle.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect area = contentsRect();
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

GatewayPage::GatewayPage(Workstation& ws, QWidget* parent) : QWidget(parent) {
  auto* state = new QGroupBox(QStringLiteral("Состояние шлюза"), this);
  state->setObjectName(QStringLiteral("GroupBoxStatus"));
  status_box_ = state;
  state->hide();  // until there is a status to show
  auto* grid = new QGridLayout(state);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(2);
  // A line each for the file and the letter, which may have long names; the next
  // mail check and the error count share the last line, the count at the right.
  status_ = {new StatusLine("LabelLastFile", state), new StatusLine("LabelLastLetter", state),
             new StatusLine("LabelNextMail", state), new QLabel(state)};
  // The error count is a plain QLabel, so it keeps its natural width and is never cut.
  status_[3]->setObjectName(QStringLiteral("LabelErrors"));
  grid->addWidget(status_[0], 0, 0, 1, 2);
  grid->addWidget(status_[1], 1, 0, 1, 2);
  grid->addWidget(status_[2], 2, 0);
  grid->addWidget(status_[3], 2, 1, Qt::AlignRight);
  // Only column 0 stretches, which keeps the error count against the right edge.
  grid->setColumnStretch(0, 1);

  auto* group = new QGroupBox(QStringLiteral("Журнал событий"), this);
  splitter_ = new QSplitter(Qt::Horizontal, group);
  splitter_->setObjectName(QStringLiteral("Splitter1"));
  splitter_->setChildrenCollapsible(false);
  mem_in_ = new JournalView(ws.journal(), JournalPane::kMemIn, splitter_);
  mem_out_ = new JournalView(ws.journal(), JournalPane::kMemOut, splitter_);
  QWidget* left = HeadedPane(QStringLiteral("  Импорт"), mem_in_, splitter_);
  left->setObjectName(QStringLiteral("Panel6"));
  splitter_->addWidget(left);
  splitter_->addWidget(HeadedPane(QStringLiteral("  Передача в ОИК"), mem_out_, splitter_));
  // When the page is resized, the import pane keeps its width and the transfer pane takes up the
  // difference.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // Recording each drag lets ImportPaneWidth answer while the splitter is not visible.
  connect(splitter_, &QSplitter::splitterMoved, this,
          [this] { import_pane_width_ = splitter_->sizes().value(0); });
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(splitter_);

  start_ = NamedButton("ImBtn", QStringLiteral("Старт"), this);
  open_ = NamedButton("BitBtn7", QStringLiteral("Открыть…"), this);
  addresses_ = NamedButton("BitBtn8", QStringLiteral("Адреса ТИТ"), this);
  properties_ = NamedButton("BitBtn10", QStringLiteral("Свойства"), this);
  auto* buttons = new QHBoxLayout();
  for (QPushButton* b : {start_, open_, addresses_, properties_}) buttons->addWidget(b);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
}

void GatewayPage::ShowGatewayState(bool running, bool button_enabled) {
  start_->setText(running ? QStringLiteral("Стоп") : QStringLiteral("Старт"));
  start_->setEnabled(button_enabled);
}

void GatewayPage::ShowStatus(const GatewayStatus& status, const DateTime& now) {
  // Lines are matched to labels by position; extra lines are dropped, and a missing line leaves
  // its label's earlier text in place.
  const std::vector<std::string> lines = GatewayStatusLines(status, now, StatusTextStyle::kPage);
  for (size_t i = 0; i < status_.size() && i < lines.size(); ++i) {
    const QString text = QString::fromStdString(lines[i]);
    status_[i]->setText(text);
    status_[i]->setToolTip(text);
  }
  // Errors stand out; none is no news.
  QPalette palette = status_[3]->palette();
  // With no errors the colour goes back to the page's own text colour, which clears a red left
  // from an earlier status.
  palette.setColor(QPalette::WindowText, status.errors() > 0
                                             ? QColor(170, 0, 0)
                                             : this->palette().color(QPalette::WindowText));
  status_[3]->setPalette(palette);
  status_box_->show();
}

QStringList GatewayPage::StatusTexts() const {
  QStringList texts;
  for (const QLabel* label : status_) texts << label->text();
  return texts;
}

int GatewayPage::ImportPaneWidth() const {
  // Once the page has been laid out, the width on screen is what the operator saw;
  // before that, the width asked for.
  if (splitter_->isVisible() && !splitter_->sizes().isEmpty()) return splitter_->sizes().front();
  return import_pane_width_;
}

void GatewayPage::SetImportPaneWidth(int width) {
  import_pane_width_ = width;
  // Before layout the splitter may still be narrow, so the total is at least width + 50. For
  // example, 188 on a 100-pixel splitter gives the sizes 188 and 50 minus the handle width.
  const int total = std::max(splitter_->width(), width + 50);
  splitter_->setSizes({width, total - width - splitter_->handleWidth()});
}

}  // namespace trelvo::ui
