#include "secondary_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QVariant>
#include <QWindow>
#include <algorithm>

#include "program_palette.h"
#include "x11_window_state.h"

namespace {

// An icon that draws nothing at any size. A window without an icon of its
// own shows the application's; given this one, the platform finds no
// picture to hand the window manager (on X11, no _NET_WM_ICON).
class NoIconEngine : public QIconEngine {
 public:
  void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
  QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
  QIconEngine* clone() const override { return new NoIconEngine; }
  bool isNull() override { return false; }
};

}  // namespace

SecondaryWindow::SecondaryWindow(Qt::WindowFlags frame)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | frame) {
  // Closing one of these only hides it; the calculator window alone ends
  // the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  // A dialog frame's caption has no icon.
  if (frame == kDialogFrame) setWindowIcon(QIcon(new NoIconEngine));
}

void SecondaryWindow::FitToForm() {
  TakePlaceFromForm();
  FixPalette(this);
  setFixedSize(size());
}

void SecondaryWindow::TakePlaceFromForm() {
  const QVariant place = property("framePosition");
  if (place.typeId() != QMetaType::QPoint) {
    qFatal("the form of %s gives no framePosition", qPrintable(objectName()));
  }
  move(place.toPoint());
}

void SecondaryWindow::DescribeByPictures(std::initializer_list<const QLabel*> pictures) {
  QStringList names;
  for (const QLabel* picture : pictures) names << picture->accessibleName();
  setAccessibleDescription(names.join(QStringLiteral(". ")));
}

void SecondaryWindow::ShowFrom(const QWidget* requester) {
  if (isHidden()) {
    const QScreen* own = QGuiApplication::screenAt(frameGeometry().topLeft());
    const QScreen* target = requester ? requester->screen() : nullptr;
    if (own && target && own != target) {
      move(PlaceOnMonitor(frameGeometry(), own->geometry(), target->geometry()));
    }
    KeepOnScreen(requester);
    show();
    frameUnknown_ = true;
  }
  if (isMinimized()) return;
  raise();
  activateWindow();
}

void SecondaryWindow::ShowWithoutActivating() {
  // Qt reads Qt::WA_ShowWithoutActivating only as it creates the native
  // window, into the window's property that each showing reads (on X11, a
  // user time of 0, which tells the window manager not to focus it); so
  // this one showing sets that property itself. The attribute held for good
  // instead maps every showing so, and under mutter with Qt 6.8 a window
  // brought back with the calculator then took the keyboard now and then.
  winId();
  windowHandle()->setProperty("_q_showWithoutActivating", true);
  show();
  windowHandle()->setProperty("_q_showWithoutActivating", QVariant());
}

void SecondaryWindow::setVisible(bool visible) {
  if (!visible || !isHidden()) {
    QWidget::setVisible(visible);
    return;
  }
  // However it is shown again, the window must not come back with a task-bar
  // entry: the window manager forgets its states while it is hidden.
  SetSkipTaskbar(this, !isMinimized());
  // Hidden and shown again quickly, the window may be mapped before the
  // window manager has withdrawn it, which then drops the hint again, or
  // even the window.
  KeepOutOfTaskbarWhileShown(this);
  const ShowingWhileWithdrawing showing(this);
  QWidget::setVisible(true);
}

void SecondaryWindow::KeepOnScreen(const QWidget* requester) {
  QRect frame = frameGeometry();
  if (frame == geometry() && requester && requester->windowHandle()) {
    const QMargins margins = requester->windowHandle()->frameMargins();
    frame = QRect(frame.topLeft(), size().grownBy(margins));
  }
  const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) screen = this->screen();
  const QPoint place = KeptWithin(frame, screen->availableGeometry());
  if (place != frame.topLeft()) move(place);
}

void SecondaryWindow::changeEvent(QEvent* event) {
  // The window manager adds the frame after mapping the window; the first
  // activation comes after that.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && frameUnknown_) {
    frameUnknown_ = false;
    KeepOnScreen(nullptr);
  }
  // Without a task-bar entry a minimised window could not be found again;
  // it gets one for as long as it stays minimised.
  if (event->type() == QEvent::WindowStateChange && isVisible()) {
    SetSkipTaskbar(this, !isMinimized());
  }
  QWidget::changeEvent(event);
}

QPoint PlaceOnMonitor(const QRect& frame, const QRect& own, const QRect& target) {
  if (own == target) return frame.topLeft();
  return KeptWithin(frame.translated(target.topLeft() - own.topLeft()), target);
}

QPoint KeptWithin(const QRect& frame, const QRect& area) {
  return {std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())),
          std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()))};
}

void LoadPictureOnce(QLabel* image, const QString& resource) {
  if (!image->pixmap().isNull()) return;
  // QIcon takes the "@2x" file beside the picture where a screen's scale is
  // above 1, and scales it to the label's own ratio; the picture's size is
  // read from its header.
  const QSize size = QImageReader(resource).size();
  image->setPixmap(QIcon(resource).pixmap(size, image->devicePixelRatioF()));
}
