#include "help_window.h"

#include "ui_help_window.h"

HelpWindow::HelpWindow() : SecondaryWindow(kSingleBorder), ui(std::make_unique<Ui::HelpWindow>()) {
  SetUpForm(*ui);
  DescribeByPictures({ui->inputPicture, ui->resultsPicture});
  ui->openExampleButton->setFocus();
  connect(ui->openExampleButton, &QPushButton::clicked, this, &HelpWindow::OpenExample);
}

// Out of line, where the form's class is complete.
HelpWindow::~HelpWindow() = default;

void HelpWindow::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui->inputPicture, QStringLiteral(":/pictures/help_input.jpg"));
  LoadPictureOnce(ui->resultsPicture, QStringLiteral(":/pictures/help_results.jpg"));
  SecondaryWindow::showEvent(event);
}

void HelpWindow::OpenExample() {
  if (example_) example_->ShowFrom(this);
}
