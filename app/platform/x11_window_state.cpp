#include "x11_window_state.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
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

// The 32-bit values of a window's property of that type; none where it is
// missing.
std::vector<uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type) {
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr),
      &std::free);
  std::vector<uint32_t> values;
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    values.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
  }
  return values;
}

// Whether the window is mapped, viewable or not.
bool IsMapped(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// A window not yet mapped carries its initial states itself; Qt adds its
// own to them when it maps the window.
void SetInitialState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState,
                     xcb_atom_t state, bool on) {
  std::vector<xcb_atom_t> states = Property(connection, window, wmState, XCB_ATOM_ATOM);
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

struct Atoms {
  xcb_atom_t wmState, netWmState, skipTaskbar, hidden, allowedActions, minimiseAction;
};

// Interned once, on Qt's one X11 connection, and asked for nowhere else.
const Atoms& AtomsOf(xcb_connection_t* connection) {
  static const Atoms atoms{Atom(connection, "WM_STATE"),
                           Atom(connection, "_NET_WM_STATE"),
                           Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                           Atom(connection, "_NET_WM_STATE_HIDDEN"),
                           Atom(connection, "_NET_WM_ALLOWED_ACTIONS"),
                           Atom(connection, "_NET_WM_ACTION_MINIMIZE")};
  return atoms;
}

// The window's WM_STATE: none (or Withdrawn, 0) while the window manager
// does not hold the window, else Normal (1) or Iconic (3).
std::vector<uint32_t> WmState(xcb_connection_t* connection, xcb_window_t window) {
  return Property(connection, window, AtomsOf(connection).wmState, AtomsOf(connection).wmState);
}

bool IsWithdrawn(const std::vector<uint32_t>& wmState) {
  return wmState.empty() || wmState.front() == 0;
}

// Some window managers (mutter) will not minimise a window that has no
// task-bar entry, as nothing could bring it back: they take the minimise
// action from it. A window with a minimise box then keeps its entry, for the
// box to work; the window manager tells once, and that holds for good.
constexpr char kKeepsTaskbarEntry[] = "keepsTaskbarEntry";

bool KeepsTaskbarEntry(const QWidget* window) {
  return window->property(kKeepsTaskbarEntry).toBool();
}

void NoteMinimisingNeedsEntry(xcb_connection_t* connection, QWidget* window, bool skipped) {
  if (!skipped || !(window->windowFlags() & Qt::WindowMinimizeButtonHint)) return;
  const Atoms& atoms = AtomsOf(connection);
  const std::vector<uint32_t> allowed = Property(
      connection, static_cast<xcb_window_t>(window->winId()), atoms.allowedActions, XCB_ATOM_ATOM);
  if (!allowed.empty() && std::ranges::find(allowed, atoms.minimiseAction) == allowed.end()) {
    window->setProperty(kKeepsTaskbarEntry, true);
  }
}

// Brings the window's task-bar state to what it should be, as the window
// manager sees the window now: managed (WM_STATE normal or iconic), through
// a request; withdrawn, on the window itself, where the window manager reads
// it when it maps the window.
void Reconcile(xcb_connection_t* connection, QWidget* window) {
  if (!window->isVisible()) return;
  constexpr uint32_t kIconic = 3;
  const Atoms& atoms = AtomsOf(connection);
  const auto id = static_cast<xcb_window_t>(window->winId());
  const std::vector<uint32_t> managed = WmState(connection, id);
  const std::vector<uint32_t> states = Property(connection, id, atoms.netWmState, XCB_ATOM_ATOM);
  const bool skipped = std::ranges::find(states, atoms.skipTaskbar) != states.end();
  if (IsWithdrawn(managed)) {
    const bool skip = !window->isMinimized() && !KeepsTaskbarEntry(window);
    if (skipped != skip) SetInitialState(connection, id, atoms.netWmState, atoms.skipTaskbar, skip);
  } else {
    const bool minimised =
        managed.front() == kIconic || std::ranges::find(states, atoms.hidden) != states.end();
    if (!minimised) NoteMinimisingNeedsEntry(connection, window, skipped);
    const bool skip = !minimised && !KeepsTaskbarEntry(window);
    if (skipped != skip) RequestState(connection, id, atoms.netWmState, atoms.skipTaskbar, skip);
  }
  xcb_flush(connection);
}

// Set while a window was shown and its map went nowhere: see
// ShowingWhileWithdrawing.
constexpr char kMapWhenWithdrawn[] = "mapWhenWithdrawn";

// Maps the window again once the window manager has finished withdrawing
// it, if it is still meant to be shown: the window is then unmapped and
// no longer in the window manager's hands.
void MapIfWithdrawn(xcb_connection_t* connection, QWidget* window) {
  if (!window->property(kMapWhenWithdrawn).toBool()) return;
  if (!window->isVisible()) {
    window->setProperty(kMapWhenWithdrawn, false);
    return;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  if (!IsWithdrawn(WmState(connection, id)) || IsMapped(connection, id)) return;
  window->setProperty(kMapWhenWithdrawn, false);
  xcb_map_window(connection, id);
  xcb_flush(connection);
}

// Watches the window manager's changes to the kept windows' states. Each is
// checked once Qt has seen it too, so that the window's own state is current.
class TaskbarKeeper : public QAbstractNativeEventFilter {
 public:
  explicit TaskbarKeeper(xcb_connection_t* connection) : connection_(connection) {}

  void Keep(QWidget* window) {
    windows_.removeAll(nullptr);
    if (!windows_.contains(window)) windows_.append(window);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentFlag = 0x80;
    xcb_window_t changed = XCB_WINDOW_NONE;
    switch (event->response_type & ~kSentFlag) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const Atoms& atoms = AtomsOf(connection_);
        if (change->atom == atoms.wmState || change->atom == atoms.netWmState ||
            change->atom == atoms.allowedActions) {
          changed = change->window;
        }
        break;
      }
      // A window manager withdrawing a window unmaps it as well.
      case XCB_UNMAP_NOTIFY:
        changed = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        break;
      default:
        break;
    }
    if (changed == XCB_WINDOW_NONE) return false;
    for (const QPointer<QWidget>& window : windows_) {
      if (window && window->internalWinId() == changed) {
        QTimer::singleShot(0, window, [connection = connection_, window] {
          if (!window) return;
          Reconcile(connection, window);
          MapIfWithdrawn(connection, window);
        });
      }
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
  QList<QPointer<QWidget>> windows_;
};

}  // namespace

void KeepOutOfTaskbarWhileShown(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  // Lives as long as the connection it watches.
  static TaskbarKeeper* const keeper = [connection] {
    auto* filter = new TaskbarKeeper(connection);
    qGuiApp->installNativeEventFilter(filter);
    return filter;
  }();
  keeper->Keep(window);
}

void SetSkipTaskbar(QWidget* window, bool skip) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  skip = skip && !KeepsTaskbarEntry(window);
  const auto id = static_cast<xcb_window_t>(window->winId());
  const Atoms& atoms = AtomsOf(connection);
  if (window->isVisible()) {
    RequestState(connection, id, atoms.netWmState, atoms.skipTaskbar, skip);
  } else {
    SetInitialState(connection, id, atoms.netWmState, atoms.skipTaskbar, skip);
  }
  xcb_flush(connection);
}

ShowingWhileWithdrawing::ShowingWhileWithdrawing(QWidget* window) : connection_(X11Connection()) {
  // A window never shown has nothing to withdraw; its first show, which
  // builds and lays it out, is not worth holding the server for.
  constexpr char kShownBefore[] = "shownBefore";
  const bool shownBefore = window->property(kShownBefore).toBool();
  window->setProperty(kShownBefore, true);
  if (!connection_ || !shownBefore) {
    connection_ = nullptr;
    return;
  }
  // Held still until the window's map has been sent, so that nothing the
  // window manager does can fall between the look and the map.
  xcb_grab_server(connection_);
  // The window was unmapped when it was hidden: mapped now, the window
  // manager has just carried out an older map, and the withdrawal asked
  // for by the hide is still to come.
  window->setProperty(kMapWhenWithdrawn,
                      IsMapped(connection_, static_cast<xcb_window_t>(window->winId())));
}

ShowingWhileWithdrawing::~ShowingWhileWithdrawing() {
  if (!connection_) return;
  xcb_ungrab_server(connection_);
  xcb_flush(connection_);
}
