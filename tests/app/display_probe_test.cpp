// The display probe against servers of the test's own: ones that answer as
// an X server or a Wayland compositor does, ones that refuse, and ones that
// take the connection (or only listen) and never say a word. The program
// itself is started against the silent ones: it must say that it finds no
// display and exit with 1, not wait for them.
#include "display_probe.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "startup.h"
#include "window_test_main.h"

namespace {

// How a server of the test's own behaves once a client connects.
enum class Behaviour {
  kListensOnly,  // never accepts: the kernel queues the connection
  kSilent,       // accepts and says nothing, keeping the connection open
  kHangsUp,      // accepts and closes at once
  kAnswers,      // sends its answer once the client has spoken
};

// A listening socket served on a thread of its own until it goes.
class Server {
 public:
  Server(int listening, Behaviour behaviour, std::string answer = {})
      : listening_(listening), behaviour_(behaviour), answer_(std::move(answer)) {
    if (listening_ >= 0 && behaviour_ != Behaviour::kListensOnly) {
      thread_ = std::thread([this] { Serve(); });
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listening_ >= 0) ::close(listening_);
  }

  bool listening() const { return listening_ >= 0; }

 private:
  void Serve() {
    constexpr int kPollMilliseconds = 20;
    std::vector<pollfd> watched{{listening_, POLLIN, 0}};
    while (!stop_) {
      if (::poll(watched.data(), watched.size(), kPollMilliseconds) <= 0) continue;
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (!(watched[i].revents & POLLIN)) continue;
        char request[256];
        if (::recv(watched[i].fd, request, sizeof request, 0) > 0 &&
            behaviour_ == Behaviour::kAnswers) {
          [[maybe_unused]] const ssize_t sent =
              ::send(watched[i].fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        }
      }
      if (watched[0].revents & POLLIN) {
        const int accepted = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0 && behaviour_ == Behaviour::kHangsUp) {
          ::close(accepted);
        } else if (accepted >= 0) {
          watched.push_back({accepted, POLLIN, 0});
        }
      }
    }
    for (std::size_t i = 1; i < watched.size(); ++i) ::close(watched[i].fd);
  }

  int listening_;
  Behaviour behaviour_;
  std::string answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A listening Unix socket at `path` (in Linux's abstract namespace where
// `abstract`), or -1 where the name is taken.
int ListenUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
  if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(listening, 4) != 0) {
    ::close(listening);
    return -1;
  }
  return listening;
}

// A listening TCP socket on 127.0.0.1 on a port the system chose.
int ListenTcp(int& port) {
  const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(listening, 4) != 0 ||
      ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listening);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listening;
}

constexpr int kX11TcpPort = 6000;
const std::string kX11SocketBase = "/tmp/.X11-unix/X";

bool UnixNameFree(const std::string& path, bool abstract) {
  const int taken = ListenUnix(path, abstract);
  if (taken < 0) return false;
  ::close(taken);
  if (!abstract) ::unlink(path.c_str());
  return true;
}

// Where an X server of the test's own listens, and the DISPLAY that names it.
struct X11Place {
  int listening = -1;
  QByteArray display;
  std::string socketFile;  // to remove afterwards
};

enum class X11Way { kAbstractSocket, kSocketFile, kTcp };

// A display number nobody uses: neither of its Unix sockets is taken.
X11Place ListenAsX11(X11Way way) {
  X11Place place;
  if (way == X11Way::kTcp) {
    int port = 0;
    place.listening = ListenTcp(port);
    if (port < kX11TcpPort) return {};
    place.display = "127.0.0.1:" + QByteArray::number(port - kX11TcpPort);
    return place;
  }
  // Where X servers put their sockets, made as they make it where none ran.
  if (::mkdir("/tmp/.X11-unix", 01777) == 0) ::chmod("/tmp/.X11-unix", 01777);
  for (int number = 3000 + int(::getpid() % 3000); number < 9000; ++number) {
    const std::string path = kX11SocketBase + std::to_string(number);
    if (!UnixNameFree(path, true) || !UnixNameFree(path, false)) continue;
    const bool abstract = way == X11Way::kAbstractSocket;
    place.listening = ListenUnix(path, abstract);
    if (place.listening < 0) continue;
    if (!abstract) place.socketFile = path;
    place.display = ":" + QByteArray::number(number);
    return place;
  }
  return {};
}

// Sets an environment variable for the lifetime of the object.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~EnvironmentVariable() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A server's first answer to the X connection setup: its status byte, then
// the rest of an 8-byte header (what follows is never read).
std::string X11Reply(char status) { return std::string(1, status) + std::string(7, '\0'); }

// A Wayland message in the host's byte order: object, size and opcode, and
// 32-bit arguments.
std::string WaylandMessage(std::uint32_t object, std::uint32_t opcode,
                           std::vector<std::uint32_t> arguments) {
  std::vector<std::uint32_t> words{object, std::uint32_t(8 + 4 * arguments.size()) << 16 | opcode};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return {reinterpret_cast<const char*>(words.data()), words.size() * sizeof words[0]};
}

constexpr std::uint32_t kDisplay = 1;
constexpr std::uint32_t kCallback = 2;  // the probe's wl_callback
const std::string kCallbackDone = WaylandMessage(kCallback, 0, {1});
const std::string kDeleteCallback = WaylandMessage(kDisplay, 1, {kCallback});
const std::string kDisplayError = WaylandMessage(kDisplay, 0, {kDisplay, 1, 0});

// Generous: the probe gives up well before; this only tells a hang.
constexpr int kProgramEndsWithinMilliseconds = 10000;

}  // namespace

class DisplayProbeTest : public QObject {
  Q_OBJECT

 private slots:
  void x11AnswersOnlyWhereTheServerTakesTheSetup_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answers");
    const auto abstract = int(X11Way::kAbstractSocket);
    const auto file = int(X11Way::kSocketFile);
    const auto tcp = int(X11Way::kTcp);
    const auto answers = int(Behaviour::kAnswers);
    const QByteArray success = QByteArray::fromStdString(X11Reply(1));
    QTest::newRow("abstract socket, setup taken") << abstract << answers << success << true;
    QTest::newRow("socket file, setup taken") << file << answers << success << true;
    QTest::newRow("TCP, setup taken") << tcp << answers << success << true;
    // Refused without credentials: xcb asks again with the user's, and is
    // refused too.
    QTest::newRow("setup refused")
        << abstract << answers << QByteArray::fromStdString(X11Reply(0)) << false;
    QTest::newRow("authentication asked for")
        << tcp << answers << QByteArray::fromStdString(X11Reply(2)) << false;
    QTest::newRow("abstract socket, silent")
        << abstract << int(Behaviour::kSilent) << success << false;
    QTest::newRow("socket file, listens only")
        << file << int(Behaviour::kListensOnly) << success << false;
    QTest::newRow("TCP, silent") << tcp << int(Behaviour::kSilent) << success << false;
    QTest::newRow("TCP, listens only") << tcp << int(Behaviour::kListensOnly) << success << false;
    QTest::newRow("hangs up") << abstract << int(Behaviour::kHangsUp) << success << false;
  }
  void x11AnswersOnlyWhereTheServerTakesTheSetup() {
    QFETCH(int, way);
    QFETCH(int, behaviour);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answers);
    const X11Place place = ListenAsX11(X11Way(way));
    QVERIFY(place.listening >= 0);
    bool answered = false;
    {
      const Server server(place.listening, Behaviour(behaviour), reply.toStdString());
      const EnvironmentVariable display("DISPLAY", place.display);
      answered = X11Answers();
    }
    if (!place.socketFile.empty()) ::unlink(place.socketFile.c_str());
    QCOMPARE(answered, answers);
  }

  void noX11WhereNoServerIsThere_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("nobody on the display") << QByteArray(":4242");
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("not a display name") << QByteArray(":x");
  }
  void noX11WhereNoServerIsThere() {
    QFETCH(QByteArray, display);
    const EnvironmentVariable set("DISPLAY", display);
    QVERIFY(!X11Answers());
  }

  // The name WAYLAND_DISPLAY gives is found where the compositor's runtime
  // directory says; only a compositor that completes the round trip
  // answers.
  void waylandAnswersOnlyWhereTheRoundTripCompletes_data() {
    QTest::addColumn<QByteArray>("display");  // relative to the runtime directory, or absolute
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answers");
    const auto answers = int(Behaviour::kAnswers);
    const QByteArray done = QByteArray::fromStdString(kCallbackDone + kDeleteCallback);
    QTest::newRow("compositor by name") << QByteArray("live-0") << answers << done << true;
    QTest::newRow("compositor by path") << QByteArray("/live-0") << answers << done << true;
    QTest::newRow("done in two messages' worth of bytes, after another event")
        << QByteArray("live-0") << answers
        << QByteArray::fromStdString(kDeleteCallback + kCallbackDone) << true;
    QTest::newRow("an error instead")
        << QByteArray("live-0") << answers << QByteArray::fromStdString(kDisplayError) << false;
    QTest::newRow("a message shorter than its header")
        << QByteArray("live-0") << answers
        << QByteArray::fromStdString(std::string("\2\0\0\0\0\0\4\0", 8)) << false;
    QTest::newRow("silent") << QByteArray("live-0") << int(Behaviour::kSilent) << done << false;
    QTest::newRow("listens only") << QByteArray("live-0") << int(Behaviour::kListensOnly) << done
                                  << false;
    QTest::newRow("hangs up") << QByteArray("live-0") << int(Behaviour::kHangsUp) << done << false;
    QTest::newRow("stale name") << QByteArray("wayland-9") << answers << done << false;
    QTest::newRow("a plain file") << QByteArray("plain") << answers << done << false;
    QTest::newRow("no name, nothing at wayland-0") << QByteArray() << answers << done << false;
    QTest::newRow("name longer than a socket path")
        << QByteArray(200, 'w') << answers << done << false;
  }
  void waylandAnswersOnlyWhereTheRoundTripCompletes() {
    QFETCH(QByteArray, display);
    QFETCH(int, behaviour);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answers);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray directory = QFile::encodeName(runtime.path());
    QFile plain(runtime.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    bool answered = false;
    {
      const Server compositor(ListenUnix((directory + "/live-0").toStdString(), false),
                              Behaviour(behaviour), reply.toStdString());
      QVERIFY(compositor.listening());
      const EnvironmentVariable runtimeDirectory("XDG_RUNTIME_DIR", directory);
      const EnvironmentVariable name("WAYLAND_DISPLAY",
                                     display.startsWith('/') ? directory + display : display);
      answered = WaylandAnswers();
    }
    QCOMPARE(answered, answers);
  }

  // The program started against a server that never answers, as the only
  // display it has: one line on its standard error and exit code 1, soon.
  void silentServerGivesTheMessageAndExitOne_data() {
    QTest::addColumn<QByteArray>("server");  // "x11" or "wayland"
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("behaviour");
    const auto silent = int(Behaviour::kSilent);
    const auto listens = int(Behaviour::kListensOnly);
    QTest::newRow("X11 abstract socket, accepts")
        << QByteArray("x11") << int(X11Way::kAbstractSocket) << silent;
    QTest::newRow("X11 socket file, accepts")
        << QByteArray("x11") << int(X11Way::kSocketFile) << silent;
    QTest::newRow("X11 socket file, listens only")
        << QByteArray("x11") << int(X11Way::kSocketFile) << listens;
    QTest::newRow("X11 TCP, accepts") << QByteArray("x11") << int(X11Way::kTcp) << silent;
    QTest::newRow("X11 TCP, listens only") << QByteArray("x11") << int(X11Way::kTcp) << listens;
    QTest::newRow("Wayland, accepts") << QByteArray("wayland") << 0 << silent;
    QTest::newRow("Wayland, listens only") << QByteArray("wayland") << 0 << listens;
  }
  void silentServerGivesTheMessageAndExitOne() {
    QFETCH(QByteArray, server);
    QFETCH(int, way);
    QFETCH(int, behaviour);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // As `env -i` would start it, with the sanitizers' settings kept.
    QProcessEnvironment environment;
    for (const char* kept : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (qEnvironmentVariableIsSet(kept)) {
        environment.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
      }
    }
    X11Place place;
    if (server == "x11") {
      place = ListenAsX11(X11Way(way));
      environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(place.display));
    } else {
      place.listening =
          ListenUnix((QFile::encodeName(runtime.path()) + "/wayland-0").toStdString(), false);
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }
    QVERIFY(place.listening >= 0);
    QProcess program;
    bool ended = false;
    {
      const Server silentServer(place.listening, Behaviour(behaviour));
      program.setProcessEnvironment(environment);
      program.start(QStringLiteral(KL_PROGRAM), {});
      QVERIFY(program.waitForStarted());
      ended = program.waitForFinished(kProgramEndsWithinMilliseconds);
      if (!ended) {
        program.kill();
        program.waitForFinished();
      }
    }
    if (!place.socketFile.empty()) ::unlink(place.socketFile.c_str());
    QVERIFY2(ended, "the program still waits for the silent server");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(), QByteArray(kNoDisplayMessage));
  }
};

WINDOW_TEST_MAIN(DisplayProbeTest)
#include "display_probe_test.moc"
