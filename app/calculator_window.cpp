#include "calculator_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>

#include "error_report.h"
#include "program_palette.h"
#include "qt_text.h"
#include "results_notice.h"
#include "ui_calculator_window.h"

CalculatorWindow::CalculatorWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::CalculatorWindow>()),
      separator_(DecimalSeparatorOf(QLocale::system())) {
  ui->setupUi(this);
  FixPalette(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  SetDecimalSeparator(separator_);
  // The drop-down is a window of its own, which does not take the window's
  // colours (its font is fixed in the form).
  ui->helpMenu->setPalette(palette());
  for (QLabel* label : std::initializer_list<QLabel*>{ui->labelA, ui->labelB, ui->labelC,
                                                      ui->copLabel, ui->opLabel, ui->xopLabel}) {
    label->adjustSize();
  }
  SetMenuReadingOrder(QLocale::system().textDirection());
  ui->calculateButton->setFocus();
  notice_ = new ResultsNotice(ui->targetsGroup);

  connect(ui->calculateButton, &QPushButton::clicked, this, &CalculatorWindow::Calculate);
  connect(ui->exampleAction, &QAction::triggered, this, &CalculatorWindow::ShowExample);
  connect(ui->helpAction, &QAction::triggered, this, &CalculatorWindow::ShowHelp);
  connect(ui->aboutAction, &QAction::triggered, this, &CalculatorWindow::ShowAbout);

  // F10 reaches the menu bar as on other desktops; Qt's bar only knows Alt.
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(menuKey, &QShortcut::activated, this, &CalculatorWindow::ToggleMenuFromKeyboard);
  ui->menuBar->installEventFilter(this);
}

// Out of line, where the form's class is complete.
CalculatorWindow::~CalculatorWindow() = default;

void CalculatorWindow::SetDecimalSeparator(char16_t separator) {
  separator_ = separator;
  for (NumberField* field : {ui->editA, ui->editB, ui->editC})
    field->SetDecimalSeparator(separator);
}

void CalculatorWindow::SetSecondaryWindows(SecondaryWindow* example, SecondaryWindow* help,
                                           SecondaryWindow* about) {
  example_ = example;
  help_ = help;
  about_ = about;
}

void CalculatorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnDesktop();
  }
}

// The window manager adds its frame only after the window is mapped; the
// first activation comes after that, and corrects the first centring to
// include the frame.
void CalculatorWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !frameKnown_) {
    frameKnown_ = true;
    if (windowHandle() && !windowHandle()->frameMargins().isNull()) CentreOnDesktop();
  }
  if (event->type() == QEvent::WindowStateChange) MinimiseWithApplication();
  if (event->type() == QEvent::LocaleChange)
    SetDecimalSeparator(DecimalSeparatorOf(QLocale::system()));
}

// The calculator window stands for the application: minimising it takes
// the other open windows along, and restoring it brings them back.
void CalculatorWindow::MinimiseWithApplication() {
  if (isMinimized()) {
    for (SecondaryWindow* window : {example_, help_, about_}) {
      if (window && window->isVisible() && !window->isMinimized()) {
        window->hide();
        hiddenWithApplication_.push_back(window);
      }
    }
  } else {
    // They come back without the keyboard, which stays with the calculator
    // the user restored: a window manager gives a newly mapped window the
    // focus unless told otherwise (mutter does).
    for (SecondaryWindow* window : hiddenWithApplication_) window->ShowWithoutActivating();
    hiddenWithApplication_.clear();
  }
}

bool CalculatorWindow::eventFilter(QObject* watched, QEvent* event) {
  // Tab on the bar leaves the menu for the control that had the keyboard,
  // rather than keep the bar, which would swallow what is typed next.
  if (watched == ui->menuBar && event->type() == QEvent::KeyPress && ui->menuBar->hasFocus()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      LeaveMenu();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// F10 gives the bar the keyboard at its first item, as Alt pressed alone
// does, and on the bar takes it back. Qt's bar has no call for that state:
// it is the one a drop-down opened from the bar returns to on Escape.
void CalculatorWindow::ToggleMenuFromKeyboard() {
  if (ui->menuBar->hasFocus()) {
    LeaveMenu();
    return;
  }
  QAction* first = ui->menuBar->actions().constFirst();
  ui->menuBar->setActiveAction(first);
  if (QMenu* dropDown = first->menu(); dropDown && dropDown->isVisible()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dropDown, &escape);
  }
}

// As Escape on the bar: the keyboard goes back where it was.
void CalculatorWindow::LeaveMenu() {
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(ui->menuBar, &escape);
}

void CalculatorWindow::Calculate() {
  // The one handler that can fail: an unreadable field or an overflow. The
  // labels keep their bare prefixes then.
  ReportingErrors([this] {
    notice_->Withdraw();
    ShowTargets(core::BareTargetTexts());
    ShowTargets(core::CalculateTargets(ToCore(ui->editA->text()), ToCore(ui->editB->text()),
                                       ToCore(ui->editC->text()), separator_));
    // The keyboard stays on the button: the new results are announced.
    notice_->Announce(ui->copLabel->text() + QStringLiteral("; ") + ui->opLabel->text() +
                      QStringLiteral("; ") + ui->xopLabel->text());
  });
}

void CalculatorWindow::ShowExample() { example_->ShowFrom(this); }
void CalculatorWindow::ShowHelp() { help_->ShowFrom(this); }
void CalculatorWindow::ShowAbout() { about_->ShowFrom(this); }

void CalculatorWindow::SetMenuReadingOrder(Qt::LayoutDirection direction) {
  ui->menuBar->setLayoutDirection(direction);
  ui->helpMenu->setLayoutDirection(Qt::LeftToRight);
}

void CalculatorWindow::ShowTargets(const core::TargetTexts& texts) {
  ui->copLabel->ShowText(FromCore(texts.cop));
  ui->opLabel->ShowText(FromCore(texts.op));
  ui->xopLabel->ShowText(FromCore(texts.xop));
}

// Centres the whole window, frame included, on the virtual desktop, as far
// as the window manager has told the frame's size.
void CalculatorWindow::CentreOnDesktop() {
  // QWindow's margins are read from the window manager; QWidget's own frame
  // geometry can lag behind them.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize outer = size().grownBy(frame);
  const QRect desktop = screen()->virtualGeometry();
  const QPoint frameTopLeft(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                            desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
  setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
}
