#include "about_window.h"

#include <QLabel>
#include <QStringList>

#include "program_info.h"
#include "program_palette.h"
#include "ui_about_window.h"

AboutWindow::AboutWindow() : SecondaryWindow(kDialogFrame), ui(new Ui::AboutWindow) {
  ui->setupUi(this);
  TakePlaceFromForm();
  FixPalette(this);
  setFixedSize(size());
  ui->versionLabel->setText(ui->versionLabel->text().arg(QString::fromLatin1(kVersion)));
  DescribeByText();
  ui->closeButton->setFocus();
  connect(ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
}

AboutWindow::~AboutWindow() { delete ui; }

// What a screen reader says after the caption when the window opens: its
// text as it reads, line by line, each column's heading before its lines.
void AboutWindow::DescribeByText() {
  const auto pair = [](const QLabel* caption, const QLabel* value) {
    return caption->text() + u' ' + value->text();
  };
  const QStringList lines{
      ui->versionLabel->text(),
      pair(ui->siteCaption, ui->siteAddress),
      ui->salesHeading->text(),
      pair(ui->salesEmailCaption, ui->salesEmail),
      pair(ui->salesIcqCaption, ui->salesIcq),
      ui->supportHeading->text(),
      pair(ui->supportEmailCaption, ui->supportEmail),
      pair(ui->supportIcqCaption, ui->supportIcq),
  };
  setAccessibleDescription(lines.join(QStringLiteral(". ")));
}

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
