#include <QIcon>
#include <QImage>
#include <stdexcept>

#include "error_box.h"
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

  void x11IsPreferredWhereItIsThere_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("platform");
    QTest::newRow("Wayland session with XWayland")
        << QByteArray(":0") << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("Wayland alone") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("user chose Wayland")
        << QByteArray(":0") << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("user chose X11 without a display")
        << QByteArray() << QByteArray("xcb") << QByteArray("xcb");
  }
  void x11IsPreferredWhereItIsThere() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, platform);
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    const QByteArray ownPlatform = qgetenv("QT_QPA_PLATFORM");
    const auto setOrUnset = [](const char* name, const QByteArray& value) {
      if (value.isEmpty()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    };
    setOrUnset("DISPLAY", display);
    setOrUnset("QT_QPA_PLATFORM", chosen);
    PreferX11WhereReachable();
    const QByteArray result = qgetenv("QT_QPA_PLATFORM");
    setOrUnset("DISPLAY", ownDisplay);
    setOrUnset("QT_QPA_PLATFORM", ownPlatform);
    QCOMPARE(result, platform);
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
