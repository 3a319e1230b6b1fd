/*
 * Shows two pictures, requested when the window is shown, and a button that opens the window set
 * by SetExampleWindow, with exceptions reported through Dispatch.
 */
#include "Unit6.h"

#include "Project1.h"
#include "ui_Unit6.h"

TForm6::TForm6() : SecondaryWindow(QPoint(192, 114), kSingleBorder), ui(new Ui::TForm6) {
  ui->setupUi(this);
  setFixedSize(size());
  ui->Button1->setFocus();
  connect(ui->Button1, &QPushButton::clicked, this,
          [this] { Dispatch([this] { Button1Click(); }); });
}

TForm6::~TForm6() { delete ui; }

void TForm6::showEvent(QShowEvent* event) {
  LoadPictureOnce(ui->Image1, QStringLiteral(":/pictures/help-input.jpg"));
  LoadPictureOnce(ui->Image2, QStringLiteral(":/pictures/help-results.jpg"));
  SecondaryWindow::showEvent(event);
}

void TForm6::Button1Click() {
  // Null until SetExampleWindow runs; a click before then does nothing.
  if (example_) example_->ShowFrom(this);
}
