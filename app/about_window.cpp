#include "about_window.h"

#include <QLabel>

#include "program_info.h"
#include "program_palette.h"
#include "ui_about_window.h"

AboutWindow::AboutWindow() : SecondaryWindow(kDialogFrame), ui(new Ui::AboutWindow) {
  ui->setupUi(this);
  TakePlaceFromForm();
  FixPalette(this);
  setFixedSize(size());
  ui->versionLabel->setText(ui->versionLabel->text().arg(QString::fromLatin1(kVersion)));
  ui->closeButton->setFocus();
  connect(ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
}

AboutWindow::~AboutWindow() { delete ui; }

void AboutWindow::showEvent(QShowEvent* event) {
  // Sizing the labels to their texts, and the text controls of the
  // selectable ones, load the script and bold faces: the first showing pays
  // for that, not start-up.
  if (!labelsReady_) {
    // The addresses are there to be copied.
    for (QLabel* label :
         {ui->siteAddress, ui->salesEmail, ui->supportEmail, ui->salesIcq, ui->supportIcq}) {
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    labelsReady_ = true;
  }
  SecondaryWindow::showEvent(event);
}
