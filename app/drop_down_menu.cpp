#include "drop_down_menu.h"

#include <QMenuBar>
#include <QScreen>
#include <algorithm>

void DropDownMenu::showEvent(QShowEvent* event) {
  const auto* bar = qobject_cast<const QMenuBar*>(parentWidget());
  if (bar && bar->isRightToLeft() && !isRightToLeft()) {
    const QRect item = bar->actionGeometry(menuAction());
    if (!item.isEmpty()) {
      const int right = bar->mapToGlobal(item.topRight()).x();
      // On the screen, where it is narrower than the drop-down reaches.
      const QRect screenArea = screen()->availableGeometry();
      move(std::max(screenArea.left(), right + 1 - width()), y());
    }
  }
  QMenu::showEvent(event);
}
