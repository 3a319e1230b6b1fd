#include "calculator_window.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/numeric_key_filter.h"
#include "error_report.h"
#include "program_palette.h"
#include "qt_text.h"
#include "ui_calculator_window.h"

namespace {

// A field takes as much text as is pasted into it: the calculation must see
// the whole of it, or it would read another number than the one pasted.
constexpr int kUnlimitedLength = std::numeric_limits<int>::max();

// What a key press in a field is.
enum class FieldKey {
  kCharacter,  // a typed character, for the key filter
  kEditing,    // a key stroke the field handles itself (arrows, Delete, Tab, ...)
  kPaste,      // Shift+Insert
  kNothing,    // a key combination that inserts nothing
};

FieldKey KindOfKey(const QKeyEvent* key) {
  // Backspace with Ctrl types the delete character, which no field takes;
  // the field would otherwise delete a whole word.
  if (key->key() == Qt::Key_Backspace && (key->modifiers() & Qt::ControlModifier)) {
    return FieldKey::kNothing;
  }
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return FieldKey::kEditing;
    default:
      break;
  }
  if (key->text().isEmpty()) {
    return key->matches(QKeySequence::Paste) ? FieldKey::kPaste : FieldKey::kEditing;
  }
  // With Alt, Super or Meta held a key is a command, not a character: what
  // the menu does not take (it sees such keys first) inserts nothing.
  if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return FieldKey::kNothing;
  return FieldKey::kCharacter;
}

// Passes each typed character through the key filter before the field
// inserts it.
void InsertTypedCharacters(QLineEdit* edit, const QString& typed, char16_t separator) {
  QString accepted;
  for (const QChar character : typed) {
    const QString current = edit->text() + accepted;
    if (const auto kept = core::FilterNumericKey(character.unicode(), ToCore(current), separator)) {
      accepted += QChar(*kept);
    }
  }
  for (const QChar character : accepted) {
    if (character == u'\b') {
      edit->backspace();
    } else {
      edit->insert(character);
    }
  }
}

// Pastes the clipboard's text over the selection; a clipboard that brings no
// text (empty, or its owner not answering) leaves the field as it was.
void PasteInto(QLineEdit* edit) {
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.isEmpty()) edit->insert(text);
}

// The field's own context menu: Undo, Cut, Copy, Paste, Delete and Select
// All, without the shortcut hints (the Ctrl shortcuts it names are
// characters here, and the key filter drops them). Qt names its items by
// their texts alone, in the user's language.
void ShowFieldMenu(QLineEdit* edit, const QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  for (QAction* action : menu->actions()) {
    const QString text = action->text().section(u'\t', 0, 0);
    action->setText(text);
    if (text == QLineEdit::tr("&Redo")) {
      menu->removeAction(action);
    } else if (text == QLineEdit::tr("&Paste")) {
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, edit, [edit] { PasteInto(edit); });
    }
  }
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
    edit->setMaxLength(kUnlimitedLength);
    edit->installEventFilter(this);
  }
  for (QLabel* label : std::initializer_list<QLabel*>{ui->labelA, ui->labelB, ui->labelC,
                                                      ui->copLabel, ui->opLabel, ui->xopLabel}) {
    label->adjustSize();
  }
  SetMenuReadingOrder(QLocale::system().textDirection());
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
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (KindOfKey(key)) {
      case FieldKey::kEditing:
        return false;
      case FieldKey::kCharacter:
        InsertTypedCharacters(field, key->text(), separator_);
        return true;
      case FieldKey::kPaste:
        PasteInto(field);
        return true;
      case FieldKey::kNothing:
        return true;
    }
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

void CalculatorWindow::SetMenuReadingOrder(Qt::LayoutDirection direction) {
  ui->menuBar->setLayoutDirection(direction);
  ui->helpMenu->setLayoutDirection(Qt::LeftToRight);
}

void CalculatorWindow::ShowTargets(const core::TargetTexts& texts) {
  ui->copLabel->ShowText(FromCore(texts.cop));
  ui->opLabel->ShowText(FromCore(texts.op));
  ui->xopLabel->ShowText(FromCore(texts.xop));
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
