#include "example_window.h"

#include "ui_example_window.h"

ExampleWindow::ExampleWindow()
    : SecondaryWindow(kSingleBorder), ui(std::make_unique<Ui::ExampleWindow>()) {
  SetUpForm(*ui);
  // The background is the button face.
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  DescribeByPictures({ui->chartPicture});
}

// Out of line, where the form's class is complete.
ExampleWindow::~ExampleWindow() = default;

void ExampleWindow::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui->chartPicture, QStringLiteral(":/pictures/example_chart.jpg"));
  SecondaryWindow::showEvent(event);
}
