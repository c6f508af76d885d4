#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace trelvo::ui {

// The notification-area icon "Редактор ДГ" with its menu "Редактор ", "Шлюз",
// "Выход". The menu exists even where the desktop has no tray; the icon is
// shown only where it has one. Its tooltip tells whether the gateway runs and
// what it did last.
class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // gateway_running is asked each time the menu opens.
  TrayIcon(std::function<bool()> gateway_running, QObject* parent);
  ~TrayIcon() override;

  bool available() const { return available_; }
  QMenu* menu() const { return menu_; }
  QAction* gateway_action() const { return gateway_; }
  // The first image while the gateway runs, the second while it is stopped.
  void ShowGatewayState(bool running);
  bool showing_running_image() const { return running_image_; }
  // The lines of the gateway's status under the tooltip's first line.
  void ShowStatus(const QStringList& lines);
  QString tool_tip() const;
  // Sets the "Шлюз" caption as the menu shows it.
  void UpdateMenu();

  static QIcon Image(bool gateway_running);

 signals:
  void ToggleWindowRequested();
  void ToggleGatewayRequested();
  void ExitRequested();

 private:
  std::function<bool()> gateway_running_;
  bool available_;
  bool running_image_ = false;
  QStringList status_lines_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_;
  QAction* gateway_;
};

}  // namespace trelvo::ui
