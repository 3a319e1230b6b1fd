#include "help_window.h"

HelpWindow::HelpWindow() : SecondaryWindow(kSingleBorder) {
  SetUpForm(ui);
  DescribeByPictures({ui.inputPicture, ui.resultsPicture});
  ui.openExampleButton->setFocus();
  connect(ui.openExampleButton, &QPushButton::clicked, this, &HelpWindow::OpenExample);
}

void HelpWindow::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui.inputPicture, QStringLiteral(":/pictures/help_input.jpg"));
  LoadPictureOnce(ui.resultsPicture, QStringLiteral(":/pictures/help_results.jpg"));
  SecondaryWindow::showEvent(event);
}

void HelpWindow::OpenExample() {
  if (example_) example_->ShowFrom(this);
}
