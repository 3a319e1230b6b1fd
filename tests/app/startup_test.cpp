/*
 * Checks what start-up settles apart from the windows themselves: the application icon, the list
 * of display platforms to try, and what becomes of an exception that ends start-up. The icon test
 * reads the state that main() from WINDOW_TEST_MAIN has prepared before the slots run. The other
 * two call the start-up functions directly with inputs of their own, so no slot relies on another.
 */
#include <QIcon>
#include <QImage>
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
    // An exact count: with the six sizes looked up below, it also proves that no other size is on
    // offer.
    QCOMPARE(icon.availableSizes().size(), 6);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
               qPrintable(QString::number(size)));
      // Both images are brought to one format, because QImage compares images of different formats
      // as unequal.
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

  void failedStartUpIsReportedAndExitsWithOne() {
    // Neither expected result, so a 1 below must have come from RunGuarded returning inside the
    // lambda.
    int code = -1;
    const SeenBox seen = CaptureErrorBox(
        [&] { code = RunGuarded([]() -> int { throw std::runtime_error("No windows"); }); });
    // The exception says "No windows"; the full stop is added on the way to the box.
    QCOMPARE(seen.text, QStringLiteral("No windows."));
    QCOMPARE(code, 1);
    QCOMPARE(RunGuarded([] { return 0; }), 0);
  }
};

WINDOW_TEST_MAIN(StartupTest)
#include "startup_test.moc"
