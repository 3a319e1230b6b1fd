#include "display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A socket, closed when it goes; invalid where it could not be had.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int descriptor) : descriptor_(descriptor) {}
  Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  // Hands the descriptor over to whoever closes it from now on.
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_ = -1;
};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Whether the socket is ready for `events` (or has failed, which the next
// call on it tells) before the deadline.
bool WaitFor(int socket, short events, Clock::time_point deadline) {
  pollfd watched{socket, events, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// A connected stream socket, or an invalid one where the peer refused, is
// not there, or did not take the connection before the deadline. A Unix
// socket whose backlog is full refuses at once (EAGAIN): it is as silent as
// one that never answers.
Socket Connect(const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  Socket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return {};
  if (::connect(socket.get(), address, length) == 0) return socket;
  if (errno != EINPROGRESS || !WaitFor(socket.get(), POLLOUT, deadline)) return {};
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return {};
  return socket;
}

// `abstract`: in Linux's abstract namespace, where the path is a name only.
Socket ConnectUnix(std::string_view path, bool abstract, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || offset + path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
  return Connect(reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

// The first address of `host` that takes a connection on `port`.
Socket ConnectTcp(const std::string& host, int family, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
  Socket socket;
  for (const addrinfo* address = found; address && !socket.valid(); address = address->ai_next) {
    socket = Connect(address->ai_addr, address->ai_addrlen, deadline);
  }
  ::freeaddrinfo(found);
  return socket;
}

bool SendAll(int socket, const void* bytes, std::size_t size, Clock::time_point deadline) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t sent = ::send(socket, next, size, MSG_NOSIGNAL);
    if (sent > 0) {
      next += sent;
      size -= std::size_t(sent);
    } else if ((sent < 0 && errno != EAGAIN && errno != EINTR) ||
               !WaitFor(socket, POLLOUT, deadline)) {
      return false;
    }
  }
  return true;
}

// Appends what the peer sends next to `received`; false where it closed,
// failed or sent nothing before the deadline.
bool ReceiveMore(int socket, std::string& received, Clock::time_point deadline) {
  char chunk[256];
  for (;;) {
    const ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
    if (count > 0) {
      received.append(chunk, std::size_t(count));
      return true;
    }
    if (count == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    if (!WaitFor(socket, POLLIN, deadline)) return false;
  }
}

// ---- X11

// Where an X server listens: "[protocol/]host:number[.screen]".
struct X11Display {
  std::string protocol;
  std::string host;
  int number = 0;
};

constexpr int kX11TcpPort = 6000;
constexpr int kMaxPort = 65535;
constexpr std::string_view kX11SocketBase = "/tmp/.X11-unix/X";

// The host and number as xcb reads them; the protocol, which xcb keeps to
// itself, is what stands before a slash. A socket's path ("/...") is left
// to xcb.
std::optional<X11Display> ParseX11Display(const char* name) {
  const std::string_view text(name);
  if (text.empty() || text.front() == '/') return std::nullopt;
  char* host = nullptr;
  int number = 0;
  if (xcb_parse_display(name, &host, &number, nullptr) == 0) return std::nullopt;
  X11Display display;
  display.host = host;
  std::free(host);
  display.number = number;
  const std::size_t colon = text.rfind(':');
  if (const std::size_t slash = text.substr(0, colon).find('/'); slash != std::string_view::npos) {
    display.protocol = text.substr(0, slash);
  }
  if (display.host.size() >= 2 && display.host.front() == '[' && display.host.back() == ']') {
    display.host = display.host.substr(1, display.host.size() - 2);
  }
  if (display.number < 0 || display.number > kMaxPort - kX11TcpPort) return std::nullopt;
  return display;
}

// A connection to the display's server, tried where xcb tries it.
Socket ConnectX11(const X11Display& display, Clock::time_point deadline) {
  const bool unixProtocol = display.protocol == "unix";
  const int port = kX11TcpPort + display.number;
  if (!unixProtocol && !display.host.empty() && display.host != "unix") {
    const int family = display.protocol == "inet"    ? AF_INET
                       : display.protocol == "inet6" ? AF_INET6
                                                     : AF_UNSPEC;
    return ConnectTcp(display.host, family, port, deadline);
  }
  if (!display.protocol.empty() && !unixProtocol) return {};
  const std::string path = std::string(kX11SocketBase) + std::to_string(display.number);
  Socket socket = ConnectUnix(path, true, deadline);
  if (!socket.valid()) socket = ConnectUnix(path, false, deadline);
  if (!socket.valid() && display.protocol.empty() && display.host.empty()) {
    socket = ConnectTcp("localhost", AF_UNSPEC, port, deadline);
  }
  return socket;
}

enum class SetupAnswer { kNone, kAccepted, kRefused };

// The connection setup without credentials; the server's first byte says
// whether it took the client (1), refused it (0) or asks for more (2).
SetupAnswer AskForSetup(int socket, Clock::time_point deadline) {
  // Little-endian byte order, protocol 11.0, no authorisation: 12 bytes.
  constexpr unsigned char kSetupRequest[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  constexpr char kSuccess = 1;
  constexpr char kFailed = 0;
  constexpr char kAuthenticate = 2;
  if (!SendAll(socket, kSetupRequest, sizeof kSetupRequest, deadline)) return SetupAnswer::kNone;
  std::string reply;
  if (!ReceiveMore(socket, reply, deadline)) return SetupAnswer::kNone;
  switch (reply.front()) {
    case kSuccess:
      return SetupAnswer::kAccepted;
    case kFailed:
    case kAuthenticate:
      return SetupAnswer::kRefused;
    default:
      return SetupAnswer::kNone;
  }
}

bool XcbConnects() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return opened;
}

// ---- Wayland

std::optional<std::string> WaylandSocketPath() {
  const char* named = std::getenv("WAYLAND_DISPLAY");
  std::string path = named && *named ? named : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    path = std::string(runtime) + '/' + path;
  }
  return path;
}

// Whether the compositor on the connected socket answers wl_display.sync
// with wl_callback.done before the deadline; an error from it, or a message
// libwayland cannot read, ends the wait. The display takes the socket.
bool CompletesRoundTrip(Socket socket, Clock::time_point deadline) {
  const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
      wl_display_connect_to_fd(socket.release()), &wl_display_disconnect);
  if (!display) return false;
  bool done = false;
  static constexpr wl_callback_listener kListener = {
      [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
  const std::unique_ptr<wl_callback, decltype(&wl_callback_destroy)> callback(
      wl_display_sync(display.get()), &wl_callback_destroy);
  if (!callback || wl_callback_add_listener(callback.get(), &kListener, &done) != 0) return false;
  while (!done && wl_display_get_error(display.get()) == 0) {
    while (wl_display_prepare_read(display.get()) != 0) {
      if (wl_display_dispatch_pending(display.get()) < 0) return false;
    }
    if (wl_display_flush(display.get()) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display.get());
      return false;
    }
    if (!WaitFor(wl_display_get_fd(display.get()), POLLIN, deadline)) {
      wl_display_cancel_read(display.get());
      return false;
    }
    if (wl_display_read_events(display.get()) < 0 ||
        wl_display_dispatch_pending(display.get()) < 0) {
      return false;
    }
  }
  return done;
}

}  // namespace

bool X11Answers(std::chrono::milliseconds deadline) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  const std::optional<X11Display> display = ParseX11Display(name);
  if (!display) return XcbConnects();
  const Clock::time_point until = Clock::now() + deadline;
  const Socket socket = ConnectX11(*display, until);
  if (!socket.valid()) return false;
  switch (AskForSetup(socket.get(), until)) {
    case SetupAnswer::kAccepted:
      return true;
    case SetupAnswer::kRefused:
      return XcbConnects();
    case SetupAnswer::kNone:
      break;
  }
  return false;
}

bool WaylandAnswers(std::chrono::milliseconds deadline) {
  const char* handedOver = std::getenv("WAYLAND_SOCKET");
  if (handedOver && *handedOver) return true;
  const std::optional<std::string> path = WaylandSocketPath();
  if (!path) return false;
  const Clock::time_point until = Clock::now() + deadline;
  Socket socket = ConnectUnix(*path, false, until);
  return socket.valid() && CompletesRoundTrip(std::move(socket), until);
}
