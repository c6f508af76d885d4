/*
 * Draws the tray image and builds the tray menu and tooltip. The menu items only emit signals for
 * others to handle. The "Шлюз" caption is refreshed from the gateway_running callback each time
 * the menu is about to show. The tooltip is one state line plus the status lines, and the icon
 * gets a new one only when the state or the lines change. The system tray icon exists only when a
 * tray is available, so each icon update checks icon_ first.
 */
#include "ui/tray_icon.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace trelvo::ui {

// A 32×32 transparent pixmap: a rounded sheet with a four-point polyline whose pen colour carries
// the state.
QIcon TrayIcon::Image(bool gateway_running) {
  // A schedule curve on a sheet; green while the gateway runs, grey when stopped.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(255, 255, 225));
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
  p.setPen(QPen(gateway_running ? QColor(0, 150, 60) : QColor(130, 130, 130), 3));
  const QPointF curve[] = {{6, 24}, {12, 14}, {18, 18}, {26, 7}};
  p.drawPolyline(curve, 4);
  return QIcon(pixmap);
}

TrayIcon::TrayIcon(std::function<bool()> gateway_running, QObject* parent)
    : QObject(parent),
      gateway_running_(std::move(gateway_running)),
      available_(QSystemTrayIcon::isSystemTrayAvailable()) {
  // The menu has no QObject parent; the destructor deletes it explicitly.
  menu_ = new QMenu();
  menu_->setObjectName(QStringLiteral("PopupMenu2"));
  QAction* editor = menu_->addAction(QStringLiteral("Редактор "));
  editor->setObjectName(QStringLiteral("N3"));
  QFont bold = editor->font();
  bold.setBold(true);
  editor->setFont(bold);  // the default item
  gateway_ = menu_->addAction(QStringLiteral("Шлюз"));
  gateway_->setObjectName(QStringLiteral("N4"));
  menu_->addSeparator();
  QAction* exit = menu_->addAction(QStringLiteral("Выход"));
  exit->setObjectName(QStringLiteral("N6"));
  connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::UpdateMenu);
  connect(editor, &QAction::triggered, this, &TrayIcon::ToggleWindowRequested);
  connect(gateway_, &QAction::triggered, this, &TrayIcon::ToggleGatewayRequested);
  connect(exit, &QAction::triggered, this, &TrayIcon::ExitRequested);

  if (available_) {
    // Starts on the stopped image, matching running_image_'s initial false.
    icon_ = new QSystemTrayIcon(Image(false), this);
    icon_->setToolTip(tool_tip());
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              // A double click also delivers a click: toggling on both would undo it.
              if (reason == QSystemTrayIcon::Trigger) emit ToggleWindowRequested();
            });
    icon_->show();
  }
}

TrayIcon::~TrayIcon() {
  delete icon_;  // before the menu it shows
  delete menu_;
}

// The image is reset on every call, the tooltip only on a change; running_image_ is recorded even
// without an icon, so tool_tip() stays right.
void TrayIcon::ShowGatewayState(bool running) {
  const bool changed = running != running_image_;
  running_image_ = running;
  if (!icon_) return;
  icon_->setIcon(Image(running));
  if (changed) icon_->setToolTip(tool_tip());
}

void TrayIcon::ShowStatus(const QStringList& lines) {
  // Each new tooltip goes out to the desktop's tray: only a change is sent.
  if (lines == status_lines_) return;
  status_lines_ = lines;
  if (icon_) icon_->setToolTip(tool_tip());
}

// The first line follows running_image_, the last state given to ShowGatewayState, not the
// callback.
QString TrayIcon::tool_tip() const {
  QStringList lines{running_image_ ? QStringLiteral("Редактор ДГ — шлюз работает")
                                   : QStringLiteral("Редактор ДГ — шлюз остановлен")};
  lines += status_lines_;
  return lines.join(QLatin1Char('\n'));
}

// Asks the callback at the moment the menu opens, independently of the image last shown.
void TrayIcon::UpdateMenu() {
  gateway_->setText(gateway_running_() ? QStringLiteral("Остановить шлюз")
                                       : QStringLiteral("Запустить шлюз"));
}

}  // namespace trelvo::ui
