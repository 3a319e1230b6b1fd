#pragma once

// An input field of the calculator: each typed character, and what an
// input method commits (in one call, whatever its length), goes through the
// numeric key filter before the field inserts it; key strokes that edit
// (arrows, Delete, Home, End, Shift+Insert to paste, the context menu) are
// not filtered, so any text can be pasted in. The field takes as much text
// as is pasted into it.

#include <QLineEdit>
#include <QString>
#include <optional>

class NumberField : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberField(QWidget* parent = nullptr);

  // The separator the comma key types: the user locale's.
  void SetDecimalSeparator(char16_t separator) { separator_ = separator; }

  // Pastes the clipboard's text over the selection; a clipboard that brings
  // no text (empty, or its owner not answering) leaves the field as it was.
  void PasteText();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // The field's text and selection: the selection from anchor to cursor.
  struct Edited {
    QString text;
    int anchor = 0;
    int cursor = 0;
  };
  Edited Current() const;
  void Restore(const Edited& edited);
  void InsertTyped(const QString& typed);

  char16_t separator_ = u'.';
  // What the field held when the input method began to compose: the field
  // hides its selection while a composition is shown, and the commit is
  // typed into the field as it was.
  std::optional<Edited> beforeComposing_;
};
