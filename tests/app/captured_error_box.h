#pragma once

// Captures the error box that a trigger shows, then presses its OK button.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

#include "error_box.h"

struct SeenBox {
  bool shown = false;
  QString text;  // the box's message
  QString title;
  bool stopIcon = false;  // the style's stop icon beside the message
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;       // the texts of its buttons
  bool buttonIcons = false;  // whether any button shows an icon
  Qt::WindowModality modality = Qt::NonModal;
  bool grabReleased = false;
  QString shownText;       // what the user gets who copies the message
  QString labelText;       // what the label lays out, where it shows the message
  QString spokenText;      // what a screen reader reads as the message
  bool scrolled = false;   // shown in a scrolling view rather than the label
  bool scrollBar = false;  // and that view scrolls
  QRect frame;             // the box with its frame, on the screen
  QRect screen;            // the part of its screen that windows may use
  QImage picture;          // the box as drawn, where asked for
};

inline QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

inline SeenBox CaptureErrorBox(const std::function<void()>& trigger, bool grab = false) {
  SeenBox seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<ErrorBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen.shown = true;
    seen.text = box->Message();
    seen.title = box->windowTitle();
    const auto* icon = box->findChild<QLabel*>(QStringLiteral("iconLabel"));
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    seen.stopIcon = icon && icon->pixmap().toImage() ==
                                box->style()
                                    ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box)
                                    .pixmap(QSize(size, size), box->devicePixelRatio())
                                    .toImage();
    auto* label = box->findChild<QLabel*>(QStringLiteral("messageLabel"));
    seen.format = label->textFormat();
    auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("messageView"));
    seen.scrolled = view && view->isVisible();
    seen.scrollBar = seen.scrolled && view->verticalScrollBar()->isVisible();
    if (seen.scrolled) {
      // What the user gets who selects all of it and copies it.
      view->selectAll();
      view->copy();
      seen.spokenText = AccessibleName(view);
    } else {
      seen.labelText = label->text();
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      seen.spokenText = AccessibleName(label);
    }
    seen.shownText = QApplication::clipboard()->text();
    for (const QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
      seen.buttons << button->text();
      seen.buttonIcons = seen.buttonIcons || !button->icon().isNull();
    }
    seen.frame = box->frameGeometry();
    seen.screen = box->screen()->availableGeometry();
    seen.modality = box->windowModality();
    seen.grabReleased = QWidget::mouseGrabber() == nullptr;
    if (grab) seen.picture = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
  });
  poll.start();
  trigger();
  return seen;
}
