#include "about_window.h"

#include <QLabel>
#include <QStringList>
#include <initializer_list>

#include "program_info.h"
#include "ui_about_window.h"

AboutWindow::AboutWindow()
    : SecondaryWindow(kDialogFrame), ui(std::make_unique<Ui::AboutWindow>()) {
  SetUpForm(*ui);
  ui->versionLabel->setText(ui->versionLabel->text().arg(QString::fromLatin1(kVersion)));
  DescribeByText();
  ui->closeButton->setFocus();
  connect(ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// Out of line, where the form's class is complete.
AboutWindow::~AboutWindow() = default;

// What a screen reader says after the caption when the window opens: its
// text as it reads, line by line, each column's heading before its lines.
void AboutWindow::DescribeByText() {
  // A caption (a heading, "E-mail:") runs on into what it introduces.
  const auto run = [](std::initializer_list<const QLabel*> labels) {
    QStringList texts;
    for (const QLabel* label : labels) texts << label->text();
    return texts.join(u' ');
  };
  const QStringList lines{
      ui->versionLabel->text(),
      run({ui->siteCaption, ui->siteAddress}),
      run({ui->salesHeading, ui->salesEmailCaption, ui->salesEmail}),
      run({ui->salesIcqCaption, ui->salesIcq}),
      run({ui->supportHeading, ui->supportEmailCaption, ui->supportEmail}),
      run({ui->supportIcqCaption, ui->supportIcq}),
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
