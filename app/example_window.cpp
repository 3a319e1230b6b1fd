#include "example_window.h"

ExampleWindow::ExampleWindow() : SecondaryWindow(kSingleBorder) {
  SetUpForm(ui);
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
