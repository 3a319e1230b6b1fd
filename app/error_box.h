#pragma once

// The error box: the program's caption, the stop icon, the message and one
// OK button, modal for the whole application. The message wraps and the box
// grows with it; a message taller than the box can be on the screen (a whole
// pasted field, many lines) scrolls, so that all of it can be read and
// copied (message_view.h).

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class ErrorBox;
}

class ErrorBox : public QDialog {
  Q_OBJECT

 public:
  // Shows `message` exactly; the part of it from `quotedStart`, `quotedLength`
  // units long, is text from outside (a pasted field). Where that part holds
  // right-to-left letters or direction controls, it is drawn as an isolate,
  // paragraph by paragraph (text_rules/bidi_isolation.h): whatever it holds, the
  // message's own words read left to right around it. A negative start
  // quotes nothing. The box is at least `leastWidth` wide, for the window
  // manager to show its caption whole.
  //   ErrorBox(title, u"'\u202E1,5abc' is not a valid floating point value.", 1, 7)
  ErrorBox(const QString& title, const QString& message, qsizetype quotedStart,
           qsizetype quotedLength, QWidget* parent = nullptr, int leastWidth = 0);
  ~ErrorBox() override;

  // The message, exactly as given: what Ctrl+C copies and a screen reader
  // reads.
  const QString& Message() const { return message_; }

  // Whether the message is taller than the box can be, and scrolls.
  bool IsScrolled() const { return scrolled_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<Ui::ErrorBox> ui;
  QString message_;
  bool scrolled_ = false;
};
