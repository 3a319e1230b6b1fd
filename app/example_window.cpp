#include "example_window.h"

#include "program_palette.h"

ExampleWindow::ExampleWindow() : SecondaryWindow(kSingleBorder) {
  ui.setupUi(this);
  TakePlaceFromForm();
  FixPalette(this);
  setFixedSize(size());
  // The background is the button face.
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  DescribeByPictures({ui.chartPicture});
}

void ExampleWindow::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui.chartPicture, QStringLiteral(":/pictures/example_chart.jpg"));
  SecondaryWindow::showEvent(event);
}
