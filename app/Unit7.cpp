#include "Unit7.h"

#include <QLabel>

#include "Project1.h"
#include "ui_Unit7.h"

TForm7::TForm7() : SecondaryWindow(QPoint(458, 334), kDialogFrame), ui(new Ui::TForm7) {
  ui->setupUi(this);
  setFixedSize(size());
  ui->Label1->setText(ui->Label1->text().arg(QString::fromLatin1(kVersion)));
  ui->Button1->setFocus();
  connect(ui->Button1, &QPushButton::clicked, this,
          [this] { Dispatch([this] { Button1Click(); }); });
}

TForm7::~TForm7() { delete ui; }

void TForm7::showEvent(QShowEvent* event) {
  // Sizing the labels to their texts, and the text controls of the
  // selectable ones, load the script and bold faces: the first showing pays
  // for that, not start-up.
  if (!labelsReady_) {
    // The addresses are there to be copied.
    for (QLabel* label : {ui->Label3, ui->Label5, ui->Label6, ui->Label12, ui->Label13}) {
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    labelsReady_ = true;
  }
  SecondaryWindow::showEvent(event);
}

void TForm7::Button1Click() { close(); }
