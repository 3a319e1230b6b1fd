#include "close_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

bool CloseKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<const QKeyEvent*>(event);
  QWidget* active = QApplication::activeWindow();
  if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::AltModifier || key->isAutoRepeat() ||
      active == nullptr) {
    return QObject::eventFilter(watched, event);
  }
  // An open drop-down or list is not the window: the window it belongs to
  // closes, as under the window manager.
  active->close();
  return true;
}
