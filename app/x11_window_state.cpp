#include "x11_window_state.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The connection Qt's X11 platform uses, or null on any other platform.
xcb_connection_t* X11Connection() {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
          nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A window not yet mapped carries its initial states itself; Qt adds its
// own to them when it maps the window.
void SetInitialState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState,
                     xcb_atom_t state, bool on) {
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, wmState, XCB_ATOM_ATOM, 0, 1024),
          nullptr),
      &std::free);
  std::vector<xcb_atom_t> states;
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    states.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
  }
  std::erase(states, state);
  if (on) states.push_back(state);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmState, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
}

// A mapped window's states belong to the window manager: ask it.
void RequestState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState,
                  xcb_atom_t state, bool on) {
  constexpr uint32_t kRemove = 0, kAdd = 1, kFromApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = wmState;
  message.data.data32[0] = on ? kAdd : kRemove;
  message.data.data32[1] = state;
  message.data.data32[3] = kFromApplication;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

}  // namespace

void SetSkipTaskbar(QWidget* window, bool skip) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t wmState = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (window->isVisible()) {
    RequestState(connection, id, wmState, skipTaskbar, skip);
  } else {
    SetInitialState(connection, id, wmState, skipTaskbar, skip);
  }
  xcb_flush(connection);
}
