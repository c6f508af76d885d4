/*
 * Implements MainThread::Post by queuing each task on the event loop of the Qt application object.
 */
#include "ui/qt_main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace trelvo::ui {

void QtMainThread::Post(std::function<void()> task) {
  // A queued invocation runs the task later from the application object's event loop, never
  // inline, even when Post is called on that thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace trelvo::ui
