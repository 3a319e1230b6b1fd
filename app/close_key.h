#pragma once

#include <QObject>

// Alt+F4 closes the active window, as the window manager's binding does,
// wherever the key reaches the program instead: under a window manager
// without that binding, or when one lets it through for a moment (openbox
// takes its key grabs anew whenever a keyboard's map changes, as when a
// second keyboard types, and a key pressed meanwhile goes to the focused
// window). Closing the calculator ends the program; a secondary window hides.
class CloseKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
