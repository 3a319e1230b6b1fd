#include "help_window.h"

HelpWindow::HelpWindow() : SecondaryWindow(kSingleBorder) {
  SetUpForm(ui);
  DescribeByPictures({ui.inputPicture, ui.resultsPicture});
  ui.openExampleButton->setFocus();
  connect(ui.openExampleButton, &QPushButton::clicked, this, &HelpWindow::openExample);
}

void HelpWindow::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui.inputPicture, QStringLiteral(":/pictures/help_input.jpg"));
  LoadPictureOnce(ui.resultsPicture, QStringLiteral(":/pictures/help_results.jpg"));
  SecondaryWindow::showEvent(event);
}

void HelpWindow::openExample() {
  if (example_) example_->ShowFrom(this);
}
