#pragma once

// What the example, help and about windows have in common. They belong to
// the application, not to the calculator window: they have no task-bar
// entry of their own and may lie behind it. Each opens at its own fixed
// place, moved back just enough to lie on its screen's available area where
// that place would put part of it past the edge, hides when closed and comes
// back where it was, as it was.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <initializer_list>

class QLabel;

class SecondaryWindow : public QWidget {
  Q_OBJECT

 public:
  // Frames with a caption; a single border has a system menu and a
  // minimise box, a dialog frame a close box only.
  static constexpr Qt::WindowFlags kSingleBorder =
      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  static constexpr Qt::WindowFlags kDialogFrame = Qt::WindowCloseButtonHint;

  explicit SecondaryWindow(Qt::WindowFlags frame);

  // Shows the window, brings it to the front and activates it; a window the
  // user minimised stays minimised. `requester` is the window whose command
  // opens it: a hidden window opens on the requester's monitor.
  void ShowFrom(const QWidget* requester);

  // Shows the window where it was, leaving the keyboard where it is.
  void ShowWithoutActivating();

  void setVisible(bool visible) override;

 protected:
  // Builds the window from its form: its widgets, the place and size the
  // form gives (the size fixed) and the program's colours.
  template <typename Form>
  void SetUpForm(Form& form) {
    form.setupUi(this);
    FitToForm();
  }

  // What a screen reader says of the window when it opens, after its
  // caption: the descriptions of its pictures (their accessible names,
  // which the page gives as their alternative texts).
  void DescribeByPictures(std::initializer_list<const QLabel*> pictures);

  void changeEvent(QEvent* event) override;

 private:
  // Moves the window onto its screen's available area. Until the window
  // manager has framed the window, its frame is taken to be as wide as the
  // requester's.
  void KeepOnScreen(const QWidget* requester);

  // What SetUpForm does once the form's widgets are made.
  void FitToForm();

  // Puts the frame's top-left corner where the window's form says: its
  // dynamic property "framePosition", which the web edition's forms read
  // too. A form without one is a fault of the program.
  void TakePlaceFromForm();

  // Shown, but not yet activated: the window manager has not yet told the
  // frame, so the place may still need correcting.
  bool frameUnknown_ = false;
};

// Where a window whose frame is `frame` opens when its top-left corner lies
// on the monitor `own` and the requesting window is on `target`: unchanged
// when they are the same monitor; otherwise the same offset from the
// target's top-left corner, pulled back so that the right and bottom edges
// stay on the target (and never past its left and top edges).
QPoint PlaceOnMonitor(const QRect& frame, const QRect& own, const QRect& target);

// Where the frame's top-left corner goes for the frame to lie within `area`:
// unchanged where it does; otherwise moved back just enough, and where the
// frame is larger than the area, to the area's left or top edge.
QPoint KeptWithin(const QRect& frame, const QRect& area);

// Decodes the picture into the label the first time it is needed, so that
// start-up never pays for pictures of windows not yet shown; on a screen of
// a scale above 1, its "@2x" file.
void LoadPictureOnce(QLabel* image, const QString& resource);
