#pragma once

// A result label: sizes itself to its text, keeping its left edge, as the
// calculator's labels do. A text too wide for the group box it stands in is
// cut at the box's inner edge and ends in "…" there, after the last whole
// character that fits, so that a cut number
// never reads as a whole one; the label keeps the whole text, which stays
// selectable, copyable, readable by a screen reader and shown as its tooltip.

#include <QLabel>

class ResultLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Shows the text: "COP = 0,156" fits and shows as it is; a label with
  // "COP = 0.156811997294426" in a narrow box shows "COP = 0.15681…".
  void ShowText(const QString& text);

  // Whether the text is cut where the group box ends.
  bool IsCut() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the parent's frame starts on the right, in the label's coordinates.
  int RoomInParent() const;
};
