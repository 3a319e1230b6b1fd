#pragma once

// Captures the error box that a trigger shows, then presses its OK button.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

struct SeenBox {
  bool shown = false;
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  Qt::TextFormat labelFormat = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  bool grabReleased = false;
  QString shownText;      // what the user can read in the box
  bool scrolled = false;  // shown in a scrolling view rather than the label
  QRect frame;            // the box with its frame, on the screen
  QRect screen;           // the part of its screen that windows may use
  QImage picture;         // the box as drawn, where asked for
};

inline SeenBox CaptureErrorBox(const std::function<void()>& trigger, bool grab = false) {
  SeenBox seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen.shown = true;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      seen.labelFormat = label->textFormat();
      seen.shownText = label->isVisible() ? label->text() : QString();
    }
    if (auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("messageView"))) {
      seen.scrolled = view->isVisible();
      // What the user gets who selects all of it and copies it.
      view->selectAll();
      view->copy();
      seen.shownText = QApplication::clipboard()->text();
    }
    seen.frame = box->frameGeometry();
    seen.screen = box->screen()->availableGeometry();
    seen.buttons = box->standardButtons();
    seen.modality = box->windowModality();
    seen.grabReleased = QWidget::mouseGrabber() == nullptr;
    if (grab) seen.picture = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  poll.start();
  trigger();
  return seen;
}
