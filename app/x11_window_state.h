#pragma once

// The one window-manager hint Qt has no word for: whether a window gets an
// entry of its own in the task bar. Does nothing outside X11.

class QWidget;

// Sets or clears _NET_WM_STATE_SKIP_TASKBAR on the window: on the window
// itself while it is hidden, through the window manager while it is shown.
void SetSkipTaskbar(QWidget* window, bool skip);

// From now on keeps the window without a task-bar entry while it is shown
// and not minimised, and with one while minimised, whatever the order in
// which the window manager maps, unmaps and changes it: each time the window
// manager changes the window's states, they are checked and corrected. A
// window manager that will not minimise a window without an entry (mutter)
// has a window with a minimise box keep its entry, for the box to work.
void KeepOutOfTaskbarWhileShown(QWidget* window);
