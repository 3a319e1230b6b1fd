#include "accessible_interfaces.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QVariant>

#include "error_box.h"
#include "number_field.h"
#include "results_notice.h"
#include "secondary_window.h"

namespace {

// A number field as its text: Qt's own interface of a line edit answers a
// question for the line one character short, and a screen reader entering
// the field reads that line.
class NumberFieldAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
 public:
  explicit NumberFieldAccessible(NumberField* field)
      : QAccessibleWidget(field, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !Field()->isReadOnly();
    state.readOnly = Field()->isReadOnly();
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Field()->text();
    return QAccessibleWidget::text(kind);
  }

  // The text.
  QString text(int start, int end) const override {
    return Field()->text().mid(start, end - start);
  }
  int characterCount() const override { return int(Field()->text().size()); }

  // A field holds one line: the line, the paragraph and the whole text are
  // all of it, wherever the offset is.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
        boundary == QAccessible::NoBoundary) {
      *start = 0;
      *end = characterCount();
      return Field()->text();
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
  }

  // The cursor and the selection, of which a line edit has one.
  int cursorPosition() const override { return Field()->cursorPosition(); }
  void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
  int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Field()->hasSelectedText()) return;
    *start = Field()->selectionStart();
    *end = *start + Field()->selectionLength();
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Field()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Field()->setSelection(start, end - start);
  }

  // Where a character is drawn on the screen: the cursor's place, moved by
  // the text between the cursor and the character.
  QRect characterRect(int offset) const override {
    const QString text = Field()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics(Field()->font());
    const QRect cursor = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(Field()->cursorPosition()));
    const QRect local(x, cursor.y(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
    return QRect(Field()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int /*end*/) override { Field()->setCursorPosition(start); }
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  // Edits that assistive tools make, as the field's own editing does them
  // (undoable); like a paste, they bypass the key filter.
  void deleteText(int start, int end) override {
    Field()->setSelection(start, end - start);
    Field()->del();
  }
  void insertText(int offset, const QString& text) override {
    Field()->setCursorPosition(offset);
    Field()->insert(text);
  }
  void replaceText(int start, int end, const QString& text) override {
    Field()->setSelection(start, end - start);
    Field()->insert(text);
  }

 private:
  NumberField* Field() const { return static_cast<NumberField*>(widget()); }
};

QAccessibleInterface* ProgramInterface(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (className == QLatin1String("NumberField")) {
    return new NumberFieldAccessible(static_cast<NumberField*>(widget));
  }
  // Windows of their own, owned by the application: dialogs, named by
  // their captions (a plain widget would be a nameless filler).
  if (className == QLatin1String("SecondaryWindow")) {
    return new QAccessibleWidget(widget, QAccessible::Dialog);
  }
  // The error box tells of an error: an alert, which a screen reader says
  // is one, with its message and then its button.
  if (className == QLatin1String("ErrorBox")) {
    return new QAccessibleWidget(widget, QAccessible::AlertMessage);
  }
  if (className == QLatin1String("ResultsNotice")) {
    return new QAccessibleWidget(widget, QAccessible::Notification);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() { QAccessible::installFactory(ProgramInterface); }
