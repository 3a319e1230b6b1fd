#pragma once

// What Qt leaves to the window manager's timing on X11: whether a window
// gets an entry of its own in the task bar, and a window shown again before
// the window manager has withdrawn it. Does nothing outside X11.

class QWidget;
struct xcb_connection_t;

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

// A window hidden and shown again quickly may be shown while the window
// manager is still carrying out an earlier map and has not yet read the
// hide: the new map then finds the window mapped and does nothing, and the
// withdrawal that follows leaves the window unmapped for good. Held around
// showing a hidden window kept by KeepOutOfTaskbarWhileShown, this notes
// that case and maps the window again once the window manager has withdrawn
// it, as a client must wait for a withdrawal before mapping the window
// again.
class ShowingWhileWithdrawing {
 public:
  explicit ShowingWhileWithdrawing(QWidget* window);
  ~ShowingWhileWithdrawing();
  ShowingWhileWithdrawing(const ShowingWhileWithdrawing&) = delete;
  ShowingWhileWithdrawing& operator=(const ShowingWhileWithdrawing&) = delete;

 private:
  xcb_connection_t* connection_;
};
