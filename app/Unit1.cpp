#include "Unit1.h"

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

#include "Project1.h"
#include "QtText.h"
#include "core/numeric_key_filter.h"
#include "ui_Unit1.h"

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

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TForm1), separator_(DecimalSeparatorOf(QLocale::system())) {
  ui->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3}) {
    // Characters must come through key presses only, where the filter sees them.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(this);
  }
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label5, ui->Label6, ui->Label7}) {
    label->adjustSize();
  }
  ui->Button1->setFocus();

  connect(ui->Button1, &QPushButton::clicked, this,
          [this] { Dispatch([this] { Button1Click(); }); });
  connect(ui->N11, &QAction::triggered, this, [this] { Dispatch([this] { N11Click(); }); });
  connect(ui->N21, &QAction::triggered, this, [this] { Dispatch([this] { N21Click(); }); });
  connect(ui->N1, &QAction::triggered, this, [this] { Dispatch([this] { N1Click(); }); });
}

TForm1::~TForm1() { delete ui; }

void TForm1::SetSecondaryWindows(SecondaryWindow* example, SecondaryWindow* help,
                                 SecondaryWindow* about) {
  example_ = example;
  help_ = help;
  about_ = about;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ui->Edit1) return Edit1KeyPress(key);
    if (watched == ui->Edit2) return Edit2KeyPress(key);
    if (watched == ui->Edit3) return Edit3KeyPress(key);
  }
  auto* field = qobject_cast<QLineEdit*>(watched);  // only the three fields are watched
  if (field && event->type() == QEvent::ContextMenu) {
    ShowFieldMenu(field, static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnDesktop();
  }
}

// The window manager adds its frame only after the window is mapped; the
// first activation comes after that, and corrects the first centring to
// include the frame.
void TForm1::changeEvent(QEvent* event) {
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
void TForm1::MinimiseWithApplication() {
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

void TForm1::Button1Click() {
  ShowTargets(core::BareTargetTexts());
  ShowTargets(core::CalculateTargets(ToCore(ui->Edit1->text()), ToCore(ui->Edit2->text()),
                                     ToCore(ui->Edit3->text()), separator_));
}

bool TForm1::Edit1KeyPress(QKeyEvent* key) {
  return FilterTypedCharacters(ui->Edit1, key, separator_);
}
bool TForm1::Edit2KeyPress(QKeyEvent* key) {
  return FilterTypedCharacters(ui->Edit2, key, separator_);
}
bool TForm1::Edit3KeyPress(QKeyEvent* key) {
  return FilterTypedCharacters(ui->Edit3, key, separator_);
}

void TForm1::N11Click() { example_->ShowFrom(this); }
void TForm1::N21Click() { help_->ShowFrom(this); }
void TForm1::N1Click() { about_->ShowFrom(this); }

void TForm1::ShowTargets(const core::TargetTexts& texts) {
  SetLabelText(ui->Label5, texts.cop);
  SetLabelText(ui->Label6, texts.op);
  SetLabelText(ui->Label7, texts.xop);
  // The button keeps the focus after a click; a screen reader announces the
  // change of its description, so the new results are heard.
  ui->Button1->setAccessibleDescription(ui->Label5->text() + QStringLiteral("; ") +
                                        ui->Label6->text() + QStringLiteral("; ") +
                                        ui->Label7->text());
}

// Centres the whole window, frame included, on the virtual desktop, as far
// as the window manager has told the frame's size.
void TForm1::CentreOnDesktop() {
  // QWindow's margins are read from the window manager; QWidget's own frame
  // geometry can lag behind them.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize outer = size().grownBy(frame);
  const QRect desktop = screen()->virtualGeometry();
  const QPoint frameTopLeft(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                            desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
  setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
}
