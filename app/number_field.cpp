#include "number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

NumberField::NumberField(QWidget* parent) : QLineEdit(parent) { setMaxLength(kUnlimitedLength); }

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

// What an input method is composing is shown as it sends it; what it
// commits is typed through the key filter, as keys would type it, into the
// field as it was when the composition began (the field drops its
// selection while it shows one). Replacing text around the cursor only
// deletes, which the field does itself.
void NumberField::inputMethodEvent(QInputMethodEvent* event) {
  const bool composing = !event->preeditString().isEmpty();
  if (composing && !beforeComposing_) beforeComposing_ = Current();
  const QString committed = event->commitString();
  if (committed.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    // Given up: nothing was typed.
    if (!composing && beforeComposing_) Restore(*std::exchange(beforeComposing_, std::nullopt));
    return;
  }
  QInputMethodEvent uncommitted(event->preeditString(), event->attributes());
  uncommitted.setCommitString(QString(), event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&uncommitted);
  if (beforeComposing_ && event->replacementLength() == 0) Restore(*beforeComposing_);
  beforeComposing_.reset();
  InsertTyped(committed);
  // A commit that starts the next composition.
  if (composing) beforeComposing_ = Current();
  event->accept();
}

NumberField::Edited NumberField::Current() const {
  if (!hasSelectedText()) return {text(), cursorPosition(), cursorPosition()};
  const int start = selectionStart();
  const int end = selectionEnd();
  return {text(), cursorPosition() == start ? end : start, cursorPosition()};
}

void NumberField::Restore(const Edited& edited) {
  if (text() != edited.text) setText(edited.text);
  setSelection(edited.anchor, edited.cursor - edited.anchor);
}

// Passes the typed text through the key filter in one call, with the
// field's text and selection, and makes what it gives one edit: inserting
// and deleting character by character would lay the whole field out again
// for each one.
void NumberField::InsertTyped(const QString& typed) {
  const int from = hasSelectedText() ? selectionStart() : cursorPosition();
  const int to = hasSelectedText() ? selectionEnd() : cursorPosition();
  const std::optional<core::FieldEdit> edit = core::TypeNumericText(
      ToCore(typed), {ToCore(text()), static_cast<std::size_t>(from), static_cast<std::size_t>(to)},
      separator_);
  if (!edit || (edit->from == edit->to && edit->text.empty())) return;
  setSelection(static_cast<int>(edit->from), static_cast<int>(edit->to - edit->from));
  insert(FromCore(edit->text));
}

void NumberField::PasteText() {
  // What the clipboard holds is asked once: an owner that does not answer
  // costs Qt's one wait for it (5 s), and no text is asked for then. Asking
  // for the text straight away costs a wait for each question Qt asks on
  // the way (three), and QMimeData::hasText() two.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  const QStringList formats = data->formats();
  if (std::none_of(formats.begin(), formats.end(),
                   [](const QString& format) { return format.startsWith(u"text/"); })) {
    return;
  }
  const QString pasted = data->text();
  if (!pasted.isEmpty()) insert(pasted);
}

// The field's own context menu: Undo, Cut, Copy, Paste, Delete and Select
// All, in the user's language (Qt's own texts for a line edit), without the
// shortcut hints: the Ctrl shortcuts they would name are characters here,
// and the key filter drops them. Paste is offered without asking the
// clipboard first, which would wait on an owner that does not answer. The
// menu is a window of its own: it takes the field's colours and font, as the
// window's drop-down does, not the desktop's.
void NumberField::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setPalette(palette());
  menu.setFont(font());
  const bool selected = hasSelectedText();
  const auto add = [&](const QString& text, bool enabled, auto slot) {
    QAction* action = menu.addAction(text, this, slot);
    action->setEnabled(enabled);
  };
  add(QLineEdit::tr("&Undo"), isUndoAvailable(), &QLineEdit::undo);
  menu.addSeparator();
  add(QLineEdit::tr("Cu&t"), selected, &QLineEdit::cut);
  add(QLineEdit::tr("&Copy"), selected, &QLineEdit::copy);
  add(QLineEdit::tr("&Paste"), true, &NumberField::PasteText);
  add(QLineEdit::tr("Delete"), selected, &QLineEdit::del);
  menu.addSeparator();
  add(QLineEdit::tr("Select All"), !text().isEmpty() && selectedText() != text(),
      &QLineEdit::selectAll);
  menu.exec(event->globalPos());
}
