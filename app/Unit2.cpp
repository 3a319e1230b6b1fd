/*
 * Builds a fixed-size window in the button colour and asks for its picture when shown, not when
 * constructed.
 */
#include "Unit2.h"

#include "ui_Unit2.h"

TForm2::TForm2() : SecondaryWindow(QPoint(464, 258), kSingleBorder), ui(new Ui::TForm2) {
  ui->setupUi(this);
  // Must follow setupUi, which gives the window its size.
  setFixedSize(size());
  // The background is the system's button face, whatever the style.
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
}

TForm2::~TForm2() { delete ui; }

void TForm2::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui->Image1, QStringLiteral(":/pictures/example-chart.jpg"));
  SecondaryWindow::showEvent(event);
}
