#include "results_notice.h"

ResultsNotice::ResultsNotice(QWidget* parent) : QWidget(parent) {
  // Nothing to see or click: it takes no room, no mouse and no keyboard.
  setGeometry(0, 0, 0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void ResultsNotice::Announce(const QString& text) {
  // Showing is what is announced: a notice still shown from the last
  // calculation is hidden first.
  hide();
  setAccessibleName(text);
  show();
}

void ResultsNotice::Withdraw() { hide(); }
