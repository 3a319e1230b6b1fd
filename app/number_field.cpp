#include "number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <limits>
#include <memory>

#include "core/numeric_key_filter.h"
#include "qt_text.h"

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

}  // namespace

NumberField::NumberField(QWidget* parent) : QLineEdit(parent) {
  // Characters must come through key presses only, where the filter sees them.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setMaxLength(kUnlimitedLength);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
  switch (KindOfKey(event)) {
    case FieldKey::kEditing:
      QLineEdit::keyPressEvent(event);
      return;
    case FieldKey::kCharacter:
      InsertTyped(event->text());
      break;
    case FieldKey::kPaste:
      PasteText();
      break;
    case FieldKey::kNothing:
      break;
  }
  event->accept();
}

// Passes each typed character through the key filter before the field
// inserts it.
void NumberField::InsertTyped(const QString& typed) {
  QString accepted;
  for (const QChar character : typed) {
    const QString current = text() + accepted;
    if (const auto kept =
            core::FilterNumericKey(character.unicode(), ToCore(current), separator_)) {
      accepted += QChar(*kept);
    }
  }
  for (const QChar character : accepted) {
    if (character == u'\b') {
      backspace();
    } else {
      insert(character);
    }
  }
}

void NumberField::PasteText() {
  // Asking the clipboard what it holds first costs one wait for an owner
  // that does not answer; asking for text straight away costs a wait for
  // each kind of text Qt tries.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  const QString pasted = data->text();
  if (!pasted.isEmpty()) insert(pasted);
}

// The field's own context menu: Undo, Cut, Copy, Paste, Delete and Select
// All, without the shortcut hints (the Ctrl shortcuts it names are
// characters here, and the key filter drops them). Qt names its items by
// their texts alone, in the user's language. The menu is a window of its
// own: it takes the field's colours and font, as the window's drop-down
// does, not the desktop's.
void NumberField::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  menu->setPalette(palette());
  menu->setFont(font());
  for (QAction* action : menu->actions()) {
    const QString text = action->text().section(u'\t', 0, 0);
    action->setText(text);
    if (text == QLineEdit::tr("&Redo")) {
      menu->removeAction(action);
    } else if (text == QLineEdit::tr("&Paste")) {
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, &NumberField::PasteText);
    }
  }
  menu->exec(event->globalPos());
}
