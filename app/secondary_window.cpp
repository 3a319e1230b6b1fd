#include "secondary_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "x11_window_state.h"

SecondaryWindow::SecondaryWindow(QPoint screenPosition, Qt::WindowFlags frame)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | frame) {
  // Closing one of these only hides it; the calculator window alone ends
  // the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  move(screenPosition);
}

void SecondaryWindow::ShowFrom(const QWidget* requester) {
  if (isHidden()) {
    const QScreen* own = QGuiApplication::screenAt(frameGeometry().topLeft());
    const QScreen* target = requester ? requester->screen() : nullptr;
    if (own && target && own != target) {
      move(PlaceOnMonitor(frameGeometry(), own->geometry(), target->geometry()));
    }
    show();
  }
  if (isMinimized()) return;
  raise();
  activateWindow();
}

void SecondaryWindow::setVisible(bool visible) {
  // However it is shown again, the window must not come back with a task-bar
  // entry: the window manager forgets its states while it is hidden.
  if (visible && isHidden()) SetSkipTaskbar(this, !isMinimized());
  QWidget::setVisible(visible);
}

void SecondaryWindow::changeEvent(QEvent* event) {
  // Without a task-bar entry a minimised window could not be found again;
  // it gets one for as long as it stays minimised.
  if (event->type() == QEvent::WindowStateChange && isVisible()) {
    SetSkipTaskbar(this, !isMinimized());
  }
  QWidget::changeEvent(event);
}

QPoint PlaceOnMonitor(const QRect& frame, const QRect& own, const QRect& target) {
  if (own == target) return frame.topLeft();
  QPoint place = target.topLeft() + (frame.topLeft() - own.topLeft());
  place.setX(std::max(target.left(), std::min(place.x(), target.right() + 1 - frame.width())));
  place.setY(std::max(target.top(), std::min(place.y(), target.bottom() + 1 - frame.height())));
  return place;
}

void LoadPictureOnce(QLabel* image, const QString& resource) {
  if (image->pixmap().isNull()) image->setPixmap(QPixmap(resource));
}
