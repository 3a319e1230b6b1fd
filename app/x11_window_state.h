#pragma once

// The one window-manager hint Qt has no word for: whether a window gets an
// entry of its own in the task bar. Does nothing outside X11.

class QWidget;

// Sets or clears _NET_WM_STATE_SKIP_TASKBAR on the window: on the window
// itself while it is hidden, through the window manager while it is shown.
void SetSkipTaskbar(QWidget* window, bool skip);
