#include "calculator_window.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "core/numeric_key_filter.h"
#include "error_report.h"
#include "program_palette.h"
#include "qt_text.h"
#include "ui_calculator_window.h"

namespace {

// Characters are what the key filter sees; focus moves, deletion, cursor
// keys and Alt or Meta combinations are key strokes the field handles itself.
bool IsTypedCharacter(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return false;
    default:
      return !key->text().isEmpty() && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
  }
}

// Passes each typed character through the key filter before the field
// inserts it. Returns true when the key press has been dealt with here.
bool FilterTypedCharacters(QLineEdit* edit, const QKeyEvent* key, char16_t separator) {
  if (!IsTypedCharacter(key)) return false;
  const QString typed = key->text();
  QString accepted;
  for (const QChar character : typed) {
    const QString current = edit->text() + accepted;
    if (const auto kept = core::FilterNumericKey(character.unicode(), ToCore(current), separator)) {
      accepted += QChar(*kept);
    }
  }
  if (accepted == typed) return false;  // the field inserts it as typed
  accepted.remove(QChar(u'\b'));
  if (!accepted.isEmpty()) edit->insert(accepted);
  return true;
}

// Labels size themselves to their text, keeping their left edge.
void SetLabelText(QLabel* label, std::u16string_view text) {
  label->setText(FromCore(text));
  label->adjustSize();
}

// The field's own context menu, without the shortcut hints: the Ctrl
// shortcuts it names are characters here, and the key filter drops them.
void ShowFieldMenu(QLineEdit* edit, const QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  for (QAction* action : menu->actions()) action->setText(action->text().section(u'\t', 0, 0));
  menu->exec(event->globalPos());
}

}  // namespace

CalculatorWindow::CalculatorWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(new Ui::CalculatorWindow),
      separator_(DecimalSeparatorOf(QLocale::system())) {
  ui->setupUi(this);
  FixPalette(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  for (QLineEdit* edit : {ui->editA, ui->editB, ui->editC}) {
    // Characters must come through key presses only, where the filter sees them.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(this);
  }
  for (QLabel* label :
       {ui->labelA, ui->labelB, ui->labelC, ui->copLabel, ui->opLabel, ui->xopLabel}) {
    label->adjustSize();
  }
  ui->calculateButton->setFocus();

  connect(ui->calculateButton, &QPushButton::clicked, this, &CalculatorWindow::calculate);
  connect(ui->exampleAction, &QAction::triggered, this, &CalculatorWindow::showExample);
  connect(ui->helpAction, &QAction::triggered, this, &CalculatorWindow::showHelp);
  connect(ui->aboutAction, &QAction::triggered, this, &CalculatorWindow::showAbout);
}

CalculatorWindow::~CalculatorWindow() { delete ui; }

void CalculatorWindow::SetSecondaryWindows(SecondaryWindow* example, SecondaryWindow* help,
                                           SecondaryWindow* about) {
  example_ = example;
  help_ = help;
  about_ = about;
}

bool CalculatorWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the three fields are watched.
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (field && event->type() == QEvent::KeyPress) {
    return FilterTypedCharacters(field, static_cast<QKeyEvent*>(event), separator_);
  }
  if (field && event->type() == QEvent::ContextMenu) {
    ShowFieldMenu(field, static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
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
  if (event->type() == QEvent::LocaleChange) separator_ = DecimalSeparatorOf(QLocale::system());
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
    for (SecondaryWindow* window : hiddenWithApplication_) window->show();
    hiddenWithApplication_.clear();
  }
}

void CalculatorWindow::calculate() {
  // The one handler that can fail: an unreadable field or an overflow. The
  // labels keep their bare prefixes then.
  ReportingErrors([this] {
    ShowTargets(core::BareTargetTexts());
    ShowTargets(core::CalculateTargets(ToCore(ui->editA->text()), ToCore(ui->editB->text()),
                                       ToCore(ui->editC->text()), separator_));
  });
}

void CalculatorWindow::showExample() { example_->ShowFrom(this); }
void CalculatorWindow::showHelp() { help_->ShowFrom(this); }
void CalculatorWindow::showAbout() { about_->ShowFrom(this); }

void CalculatorWindow::ShowTargets(const core::TargetTexts& texts) {
  SetLabelText(ui->copLabel, texts.cop);
  SetLabelText(ui->opLabel, texts.op);
  SetLabelText(ui->xopLabel, texts.xop);
  // The button keeps the focus after a click; a screen reader announces the
  // change of its description, so the new results are heard.
  ui->calculateButton->setAccessibleDescription(ui->copLabel->text() + QStringLiteral("; ") +
                                                ui->opLabel->text() + QStringLiteral("; ") +
                                                ui->xopLabel->text());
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
