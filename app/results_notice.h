#pragma once

// What a screen reader says after a calculation: an invisible notice beside
// the result labels that appears with their texts, as a notification does.
// Screen readers read labels only where the keyboard is, and the keyboard
// stays on the button; a notification that shows is announced wherever it
// is. Until the next calculation succeeds it says nothing new.

#include <QWidget>

class ResultsNotice : public QWidget {
  Q_OBJECT

 public:
  explicit ResultsNotice(QWidget* parent);

  // Shows the notice with the text, which a screen reader then announces:
  //   Announce(u"COP = 0,156; OP = 0,208; XOP = 0,290")
  void Announce(const QString& text);

  // Hides the notice, which announces nothing.
  void Withdraw();
};
