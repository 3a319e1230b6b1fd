/*
 * Opens the program's four windows once, shows them all, then checks the picture and text labels
 * on what is really drawn. The data tables name a window by its object name, and the tests find it
 * through AllWindows(), so initTestCase() has to run before them and cleanupTestCase() after. The
 * picture test works in device pixels and is skipped unless the scale is 2; the text test runs at
 * any scale.
 */
#include <QFontMetrics>
#include <QImage>
#include <QLabel>

#include "program_windows.h"
#include "window_test_main.h"

namespace {

// The window's client area at the screen's own resolution.
QImage Client(QWidget* window) {
  // grab() renders at the widget's device pixel ratio. Converting to RGB32 gives both sides of a
  // comparison the same opaque alpha, so pixel() values can be compared directly.
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class HighDpiTest : public QObject {
  Q_OBJECT

 private:
  // Shared by all the tests in this class, so they must leave the windows open and unchanged.
  ProgramWindows windows;

  // The raw pointers are valid only between Open() and Close(), so the list is built anew on each
  // call.
  QList<QWidget*> AllWindows() {
    return {windows.calculator.get(), windows.example.get(), windows.help.get(),
            windows.about.get()};
  }

 private slots:
  void initTestCase() {
    QVERIFY(windows.Open());
    for (QWidget* window : AllWindows()) {
      // Open() has already shown the calculator; the windows that pass this cast were created
      // hidden and are shown here.
      if (auto* secondary = qobject_cast<SecondaryWindow*>(window)) {
        secondary->ShowFrom(windows.calculator.get());
      }
      QVERIFY(QTest::qWaitForWindowExposed(window));
    }
  }
  void cleanupTestCase() { windows.Close(); }

  // Each picture is the twice-size file, pixel for pixel, where the label
  // shows it (from its top-left corner).
  void picturesAreShownFromTheirTwiceSizeFiles_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("resource");
    QTest::newRow("example chart") << "ExampleWindow"
                                   << "chartPicture"
                                   << ":/pictures/example_chart@2x.jpg";
    QTest::newRow("help, input") << "HelpWindow"
                                 << "inputPicture"
                                 << ":/pictures/help_input@2x.jpg";
    QTest::newRow("help, results") << "HelpWindow"
                                   << "resultsPicture"
                                   << ":/pictures/help_results@2x.jpg";
  }
  void picturesAreShownFromTheirTwiceSizeFiles() {
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, resource);
    QWidget* shown = nullptr;
    for (QWidget* each : AllWindows()) {
      if (each->objectName() == window) shown = each;
    }
    QVERIFY(shown);
    // The arithmetic below multiplies by a fixed 2, which holds at no other ratio.
    if (shown->devicePixelRatioF() != 2) QSKIP("the pictures are compared at scale 2");

    const QImage client = Client(shown);
    QCOMPARE(client.size(), shown->size() * 2);
    const QImage picture = QImage(resource).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    const QRect labelArea = Control(shown, label.toLatin1().constData())->geometry();
    // In device pixels: the part of the client where the picture lies.
    const QPoint origin = labelArea.topLeft() * 2;
    // Limits the comparison to pixels present in the file, the label and the client alike. A label
    // at x = -5 gives an origin of -10, so client column 0 is compared with picture column 10.
    const QRect part = QRect(origin, picture.size())
                           .intersected(QRect(origin, labelArea.size() * 2))
                           .intersected(client.rect());
    // Without this an empty intersection would skip the loops and pass. The narrowest of the three
    // files is 574 pixels wide.
    QVERIFY(part.width() > 500);
    for (int y = part.top(); y <= part.bottom(); ++y) {
      for (int x = part.left(); x <= part.right(); ++x) {
        if (client.pixel(x, y) != picture.pixel(x - origin.x(), y - origin.y())) {
          QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) differs").arg(x).arg(y)));
        }
      }
    }
  }

  // Nothing is cut off at a scale that rounds text differently: every
  // label's text fits the label.
  void everyLabelsTextFits_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("calculator") << "CalculatorWindow";
    QTest::newRow("example") << "ExampleWindow";
    QTest::newRow("help") << "HelpWindow";
    QTest::newRow("about") << "AboutWindow";
  }
  void everyLabelsTextFits() {
    QFETCH(QString, window);
    QWidget* shown = nullptr;
    for (QWidget* each : AllWindows()) {
      if (each->objectName() == window) shown = each;
    }
    QVERIFY(shown);
    for (const QLabel* label : shown->findChildren<QLabel*>()) {
      // Labels without text, such as those holding a picture, have nothing to measure.
      if (label->text().isEmpty()) continue;
      // With flags of 0 the measurement takes line breaks into account, so a label of several
      // lines needs the height of them all.
      const QSize needed = QFontMetrics(label->font()).size(0, label->text());
      // contentsRect() leaves out the frame and margins, which text cannot use.
      QVERIFY2(label->contentsRect().width() >= needed.width() &&
                   label->contentsRect().height() >= needed.height(),
               qPrintable(QStringLiteral("%1 (\"%2\"): %3 x %4 for %5 x %6")
                              .arg(label->objectName(), label->text())
                              .arg(label->contentsRect().width())
                              .arg(label->contentsRect().height())
                              .arg(needed.width())
                              .arg(needed.height())));
    }
  }
};

WINDOW_TEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
