// Start-up benchmark: how long a program takes from exec until its main
// window is viewable, and how much memory it holds a second later, against
// a floor program that shows the same window and does nothing else.
//
// The window is seen through the X server, as a person sees it: the root
// window's SubstructureNotify reports every map of a top-level window, the
// frame's under a reparenting window manager, the client's own without one.
// The programs run interleaved, first one then the other, swapping the
// order each round, so that drifting load on the machine falls on both.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultRuns = 15;
constexpr int kMinimumRuns = 9;
constexpr int kMapTimeoutMs = 30'000;
constexpr int kStopTimeoutMs = 5'000;
constexpr std::chrono::seconds kSettleTime{1};

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string SystemError(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

// The connection to the X server, with the root's SubstructureNotify
// selected, and a window of its own whose client messages wake the waiting
// thread.
class Display {
 public:
  Display() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
      xcb_disconnect(connection_);
      throw Failure("cannot connect to the X display named by $DISPLAY");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    // The programs started must not inherit the connection.
    fcntl(xcb_get_file_descriptor(connection_), F_SETFD, FD_CLOEXEC);
    netWmPid_ = InternAtom("_NET_WM_PID");

    wake_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, wake_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)));
    if (error) throw Failure("cannot select SubstructureNotify on the root window");
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }
  xcb_window_t wakeWindow() const { return wake_; }

  // Blocks until the next event; the caller owns it.
  Reply<xcb_generic_event_t> WaitForEvent() {
    Reply<xcb_generic_event_t> event(xcb_wait_for_event(connection_));
    if (!event) throw Failure("lost the connection to the X server");
    return event;
  }

  // Throws away whatever the server has sent so far, so that a run starts
  // with no events of the one before.
  void Drain() {
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    }
  }

  // Called from another thread: xcb serialises the connection's use.
  void Wake() {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = wake_;
    message.type = XCB_ATOM_NONE;
    xcb_send_event(connection_, 0, wake_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  void SelectStructureNotify(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }

  bool IsViewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  std::optional<std::uint32_t> WindowPid(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
      return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  }

  // The window at or at most `depth` levels below `top` whose WM_CLASS
  // instance name is `instance`. Each level's requests go out together, so a
  // level costs one round trip.
  std::optional<xcb_window_t> FindByInstance(xcb_window_t top, std::string_view instance,
                                             int depth) {
    std::vector<xcb_window_t> level{top};
    for (int d = 0; d <= depth && !level.empty(); ++d) {
      std::vector<xcb_get_property_cookie_t> classes;
      for (const xcb_window_t window : level) {
        classes.push_back(
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64));
      }
      std::optional<xcb_window_t> found;
      for (std::size_t i = 0; i < level.size(); ++i) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_, classes[i], nullptr));
        if (!found && reply && reply->format == 8) {
          // "instance\0class\0"
          const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
          const std::string_view text(value, xcb_get_property_value_length(reply.get()));
          if (text.substr(0, text.find('\0')) == instance) found = level[i];
        }
      }
      if (found || d == depth) return found;

      std::vector<xcb_query_tree_cookie_t> trees;
      for (const xcb_window_t window : level) trees.push_back(xcb_query_tree(connection_, window));
      std::vector<xcb_window_t> next;
      for (const xcb_query_tree_cookie_t cookie : trees) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, cookie, nullptr));
        if (!tree) continue;  // destroyed meanwhile
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
      }
      level = std::move(next);
    }
    return std::nullopt;
  }

 private:
  xcb_atom_t InternAtom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    if (!reply) throw Failure(std::string("cannot intern the atom ") + name);
    return reply->atom;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t wake_ = XCB_NONE;
  xcb_atom_t netWmPid_ = XCB_ATOM_NONE;
};

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "stopped";
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd watched{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watched, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) throw Failure(SystemError("poll"));
  return ready > 0;
}

// A started program, killed and reaped however the run ends.
class Child {
 public:
  explicit Child(const std::string& path) {
    pid_ = fork();
    if (pid_ < 0) throw Failure(SystemError("fork"));
    if (pid_ == 0) {
      char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
      execv(path.c_str(), argv);  // keeps the caller's environment
      _exit(127);
    }
    // Through syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open
    // without C linkage.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
      const std::string error = SystemError("pidfd_open");
      Kill();
      throw Failure(error);
    }
  }
  ~Child() {
    if (!reaped_) Kill();
    if (pidfd_ >= 0) close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }

  // How the program ended, if it has.
  std::optional<std::string> Ended() {
    int status = 0;
    if (reaped_ || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    reaped_ = true;
    return DescribeStatus(status);
  }

  // SIGTERM, then SIGKILL if it is still there after a while.
  void Stop() {
    kill(pid_, SIGTERM);
    if (!WaitReadable(pidfd_, kStopTimeoutMs)) kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

 private:
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
};

// Wakes the thread blocked on X events when the program ends or takes too
// long, so that the wait itself needs no time-out.
class Watchdog {
 public:
  Watchdog(Display& display, int pidfd) : done_(eventfd(0, EFD_CLOEXEC)) {
    if (done_ < 0) throw Failure(SystemError("eventfd"));
    thread_ = std::thread([&display, pidfd, done = done_] {
      pollfd watched[] = {{pidfd, POLLIN, 0}, {done, POLLIN, 0}};
      int ready;
      do {
        ready = poll(watched, 2, kMapTimeoutMs);
      } while (ready < 0 && errno == EINTR);
      if (!(watched[1].revents & POLLIN)) display.Wake();
    });
  }
  ~Watchdog() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(done_, &one, sizeof one);
    thread_.join();
    close(done_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  int done_;
  std::thread thread_;
};

struct Program {
  std::string path;
  std::string instance;  // WM_CLASS instance name: Qt takes the file name
};

struct Figures {
  double startupMs = 0;
  double rssMiB = 0;
};

double ReadRssMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    const auto digits = line.find_first_of("0123456789");
    long kib = 0;
    if (digits == std::string::npos ||
        std::from_chars(line.data() + digits, line.data() + line.size(), kib).ec != std::errc()) {
      break;
    }
    return static_cast<double>(kib) / 1024.0;
  }
  throw Failure("cannot read VmRSS of process " + std::to_string(pid));
}

const char* EventName(int type) {
  switch (type) {
    case XCB_CREATE_NOTIFY:
      return "CreateNotify";
    case XCB_REPARENT_NOTIFY:
      return "ReparentNotify";
    case XCB_MAP_NOTIFY:
      return "MapNotify";
    case XCB_UNMAP_NOTIFY:
      return "UnmapNotify";
    case XCB_DESTROY_NOTIFY:
      return "DestroyNotify";
    case XCB_CONFIGURE_NOTIFY:
      return "ConfigureNotify";
    default:
      return nullptr;
  }
}

// Prints the events of a run as they come, with the time since exec; with
// StructureNotify taken on each new top-level window, it shows the client's
// own map beside its frame's.
void TraceEvent(Display& display, const xcb_generic_event_t& event, double sinceExec) {
  const int type = event.response_type & 0x7f;
  const char* name = EventName(type);
  if (!name || type == XCB_CONFIGURE_NOTIFY) return;
  // All of these begin with the event window and the window concerned.
  const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
  std::printf("    %9.3f ms  %-14s window %s on %s", sinceExec, name, Hex(map.window).c_str(),
              map.event == display.root() ? "root" : Hex(map.event).c_str());
  if (type == XCB_CREATE_NOTIFY) {
    display.SelectStructureNotify(map.window);
  } else if (type == XCB_REPARENT_NOTIFY) {
    const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
    std::printf(" into %s", Hex(reparent.parent).c_str());
  }
  std::printf("\n");
}

// Starts the program and waits for its first window to become viewable;
// returns the time from just before fork to that moment.
Figures RunOnce(Display& display, const Program& program, bool trace) {
  display.Drain();
  const double start = NowMs();
  Child child(program.path);
  double viewable = 0;
  {
    Watchdog watchdog(display, child.pidfd());
    xcb_window_t awaited = XCB_NONE;  // a client mapped after its frame
    while (viewable == 0) {
      const Reply<xcb_generic_event_t> event = display.WaitForEvent();
      const double now = NowMs();
      const int type = event->response_type & 0x7f;
      if (trace) TraceEvent(display, *event, now - start);

      if (type == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<const xcb_client_message_event_t&>(*event).window ==
              display.wakeWindow()) {
        if (const auto ended = child.Ended()) {
          throw Failure(program.path + " " + *ended + " before showing its window");
        }
        throw Failure(program.path + " showed no window within " +
                      std::to_string(kMapTimeoutMs / 1000) + " s");
      }
      if (type != XCB_MAP_NOTIFY) continue;
      const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(*event);

      if (map.event == awaited && map.window == awaited) {
        viewable = now;
        continue;
      }
      if (map.event != display.root()) continue;
      // Without a window manager the mapped window is the client; under a
      // reparenting one it is the frame, with the client a level or two down.
      const auto client = display.FindByInstance(map.window, program.instance, 2);
      if (!client) continue;
      const auto pid = display.WindowPid(*client);
      if (pid && *pid != static_cast<std::uint32_t>(child.pid())) continue;
      if (trace) {
        std::printf("    client %s%s, %s\n", Hex(*client).c_str(),
                    *client == map.window ? "" : (" in frame " + Hex(map.window)).c_str(),
                    pid ? "its _NET_WM_PID matches" : "no _NET_WM_PID");
      }
      if (display.IsViewable(*client)) {
        viewable = now;
        continue;
      }
      // The frame came first: wait for the client's own map, unless it
      // happened between the map and the check.
      display.SelectStructureNotify(*client);
      if (display.IsViewable(*client)) {
        viewable = NowMs();
      } else {
        awaited = *client;
      }
      if (trace) std::printf("    client not viewable yet at the frame's map\n");
    }
  }

  std::this_thread::sleep_for(kSettleTime);
  if (const auto ended = child.Ended()) {
    throw Failure(program.path + " " + *ended + " right after showing its window");
  }
  const double rss = ReadRssMiB(child.pid());
  child.Stop();
  return {viewable - start, rss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PrintRun(const std::string& what, const Program& program, const Figures& figures) {
  std::printf("%-12s %-20s %9.1f ms %9.2f MiB\n", what.c_str(), program.instance.c_str(),
              figures.startupMs, figures.rssMiB);
  std::fflush(stdout);
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--runs N] [--trace] PROGRAM FLOOR\n"
               "  Runs PROGRAM and FLOOR interleaved N times each (default %d, at least %d)\n"
               "  after one warm-up run each, and prints the median time from exec until the\n"
               "  main window is viewable, the median resident memory a second later, and\n"
               "  their ratios PROGRAM/FLOOR. --trace prints the X events of each run.\n",
               self, kDefaultRuns, kMinimumRuns);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = kDefaultRuns;
  bool trace = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      const std::string_view count = argv[++i];
      if (std::from_chars(count.data(), count.data() + count.size(), runs).ptr !=
              count.data() + count.size() ||
          runs < kMinimumRuns) {
        std::fprintf(stderr, "--runs takes a whole number of at least %d\n", kMinimumRuns);
        return 2;
      }
    } else if (argument == "--trace") {
      trace = true;
    } else if (argument.starts_with("-")) {
      return Usage(argv[0]);
    } else {
      paths.emplace_back(argument);
    }
  }
  if (paths.size() != 2) return Usage(argv[0]);

  const Program programs[] = {{paths[0], FileName(paths[0])}, {paths[1], FileName(paths[1])}};
  for (const Program& program : programs) {
    if (access(program.path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "%s\n", SystemError(program.path).c_str());
      return 1;
    }
  }

  try {
    Display display;
    for (const Program& program : programs) {
      PrintRun("warm-up", program, RunOnce(display, program, trace));
    }
    std::vector<Figures> figures[2];
    for (int round = 0; round < runs; ++round) {
      for (const int which : {round % 2, 1 - round % 2}) {
        const Figures run = RunOnce(display, programs[which], trace);
        figures[which].push_back(run);
        PrintRun("round " + std::to_string(round + 1), programs[which], run);
      }
    }

    double startup[2];
    double rss[2];
    for (int which = 0; which < 2; ++which) {
      std::vector<double> times;
      std::vector<double> sizes;
      for (const Figures& run : figures[which]) {
        times.push_back(run.startupMs);
        sizes.push_back(run.rssMiB);
      }
      startup[which] = Median(times);
      rss[which] = Median(sizes);
    }
    std::printf("\nMedians of %d runs each:\n", runs);
    std::printf("%-20s %14s %12s\n", "", "start-up (ms)", "RSS (MiB)");
    for (int which = 0; which < 2; ++which) {
      std::printf("%-20s %14.3f %12.3f\n", programs[which].instance.c_str(), startup[which],
                  rss[which]);
    }
    std::printf("%-20s %14.3f %12.3f\n", "program/floor", startup[0] / startup[1], rss[0] / rss[1]);
    return 0;
  } catch (const Failure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "startup-bench: %s\n", failure.what());
    return 1;
  }
}
