#include "Unit7.h"

#include <QLabel>

#include "Project1.h"
#include "ui_Unit7.h"

TForm7::TForm7() : SecondaryWindow(QPoint(458, 334), kDialogFrame), ui(new Ui::TForm7) {
  ui->setupUi(this);
  setFixedSize(size());
  ui->Label1->setText(ui->Label1->text().arg(QString::fromLatin1(kVersion)));
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  // The addresses are there to be copied.
  for (QLabel* label : {ui->Label3, ui->Label5, ui->Label6, ui->Label12, ui->Label13}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  ui->Button1->setFocus();
  connect(ui->Button1, &QPushButton::clicked, this,
          [this] { Dispatch([this] { Button1Click(); }); });
}

TForm7::~TForm7() { delete ui; }

void TForm7::Button1Click() { close(); }
