#include "ui/gateway_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/workstation.h"
#include "ui/journal_view.h"

namespace trelvo::ui {
namespace {

QWidget* HeadedPane(const QString& heading, QWidget* pane, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(new QLabel(heading, panel));
  layout->addWidget(pane);
  return panel;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

GatewayPage::GatewayPage(Workstation& ws, QWidget* parent) : QWidget(parent) {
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
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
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
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
}

void GatewayPage::ShowGatewayState(bool running, bool button_enabled) {
  start_->setText(running ? QStringLiteral("Стоп") : QStringLiteral("Старт"));
  start_->setEnabled(button_enabled);
}

int GatewayPage::ImportPaneWidth() const {
  // Once the page has been laid out, the width on screen is what the operator saw;
  // before that, the width asked for.
  if (splitter_->isVisible() && !splitter_->sizes().isEmpty()) return splitter_->sizes().front();
  return import_pane_width_;
}

void GatewayPage::SetImportPaneWidth(int width) {
  import_pane_width_ = width;
  const int total = std::max(splitter_->width(), width + 50);
  splitter_->setSizes({width, total - width - splitter_->handleWidth()});
}

}  // namespace trelvo::ui
