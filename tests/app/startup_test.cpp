#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <stdexcept>

#include "captured_error_box.h"
#include "window_test_main.h"

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // The large sizes come from the installed icon theme, not the window.
  // The window's pixels are the installed icon's, channel for channel.
  void theWindowIconHasTheSizesAWindowManagerDraws() {
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes().size(), 6);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
               qPrintable(QString::number(size)));
      const QImage image = icon.pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QCOMPARE(image.size(), QSize(size, size));
      QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // transparent corner: a shape, not a tile
      const QImage installed =
          QImage(QStringLiteral(KL_RESOURCES_DIR "/icon/kasterby-levels-%1.png").arg(size))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QCOMPARE(image, installed);
    }
  }

  void x11IsPreferredAndOnlyAnsweringPlatformsAreTried_data() {
    QTest::addColumn<bool>("x11");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QByteArray>("platforms");
    QTest::newRow("Wayland session with XWayland") << true << true << QByteArray("xcb;wayland");
    QTest::newRow("X11 alone") << true << false << QByteArray("xcb");
    QTest::newRow("Wayland alone") << false << true << QByteArray("wayland");
    QTest::newRow("nothing answers") << false << false << QByteArray();
  }
  void x11IsPreferredAndOnlyAnsweringPlatformsAreTried() {
    QFETCH(bool, x11);
    QFETCH(bool, wayland);
    QFETCH(QByteArray, platforms);
    QCOMPARE(AnsweringPlatforms(x11, wayland), platforms);
  }

  // A compositor is asked on its socket: a name left behind by an ended
  // session, or a file that is no socket, answers nothing.
  void waylandAnswersOnlyOnALiveSocket_data() {
    QTest::addColumn<QByteArray>("display");  // relative to the runtime directory, or absolute
    QTest::addColumn<bool>("answers");
    QTest::newRow("live socket by name") << QByteArray("live-0") << true;
    QTest::newRow("live socket by path") << QByteArray("/live-0") << true;
    QTest::newRow("stale name") << QByteArray("wayland-9") << false;
    QTest::newRow("a plain file") << QByteArray("plain") << false;
    QTest::newRow("no name, nothing at wayland-0") << QByteArray() << false;
    QTest::newRow("name longer than a socket path") << QByteArray(200, 'w') << false;
  }
  void waylandAnswersOnlyOnALiveSocket() {
    QFETCH(QByteArray, display);
    QFETCH(bool, answers);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray directory = QFile::encodeName(runtime.path());
    const QByteArray live = directory + "/live-0";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, live.constData(), std::size_t(live.size()));
    QVERIFY(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(listening, 1) == 0);
    QFile plain(runtime.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));

    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray ownDisplay = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_RUNTIME_DIR", directory);
    qputenv("WAYLAND_DISPLAY", display.startsWith('/') ? directory + display : display);
    const bool answered = WaylandAnswers();
    qputenv("XDG_RUNTIME_DIR", ownRuntime);
    qputenv("WAYLAND_DISPLAY", ownDisplay);
    ::close(listening);
    QCOMPARE(answered, answers);
  }

  void noX11WhereNoServerAnswers() {
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4242");
    const bool answered = X11Answers();
    qputenv("DISPLAY", ownDisplay);
    QVERIFY(!answered);
  }

  void failedStartUpIsReportedAndExitsWithOne() {
    int code = -1;
    const SeenBox seen = CaptureErrorBox(
        [&] { code = RunGuarded([]() -> int { throw std::runtime_error("No windows"); }); });
    QCOMPARE(seen.text, QStringLiteral("No windows."));
    QCOMPARE(code, 1);
    QCOMPARE(RunGuarded([] { return 0; }), 0);
  }
};

WINDOW_TEST_MAIN(StartupTest)
#include "startup_test.moc"
