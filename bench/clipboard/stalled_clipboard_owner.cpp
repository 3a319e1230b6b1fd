// Takes the CLIPBOARD selection and then never reads its X connection again,
// so that every request for the clipboard's contents goes unanswered: a
// program that hangs while it owns the clipboard. Says "owning" on its
// standard output once it owns it; runs until killed.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fputs("stalled-clipboard-owner: cannot open the display\n", stderr);
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  constexpr char kClipboard[] = "CLIPBOARD";
  xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(kClipboard), kClipboard), nullptr);
  if (!clipboard) return 1;
  xcb_set_selection_owner(connection, window, clipboard->atom, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, clipboard->atom), nullptr);
  if (!owner || owner->owner != window) return 1;
  std::free(owner);
  std::free(clipboard);
  std::puts("owning");
  std::fflush(stdout);
  for (;;) pause();
}
