/*
 * Checks how errors become message boxes, along with the decimal separator and the window icon.
 * CaptureErrorBox() runs an action that raises the modal box and returns what was seen of it, so
 * each error test compares that record. The same box is reached by calling ReportError(), by an
 * exception leaving an event handler, by one thrown inside Dispatch(), and by one thrown inside
 * RunGuarded(). The separator test that creates the calculator needs a system locale with a
 * decimal comma.
 */
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "Unit1.h"
#include "core/decimal_text.h"
#include "error_box.h"
#include "window_test_main.h"

namespace {

// A window whose key handler raises whatever it is given.
class ThrowingWidget : public QWidget {
 public:
  // May be empty, in which case a key press is merely counted.
  std::function<void()> raise;
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override {
    // Counted before raising, since a throw skips whatever follows; the press that throws is
    // therefore included in the count.
    ++keys;
    if (raise) raise();
  }
};

}  // namespace

class Project1Test : public QObject {
  Q_OBJECT

 private slots:
  // The rows pin down the rule: a full stop is added when the last character sorts after '.',
  // which is 0x2E. So ',' (0x2C), '-' (0x2D) and ')' (0x29) stay as they are, while '/' (0x2F) and
  // '0' (0x30) get one.
  void fullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'12a' is not a valid floating point value"
                            << "'12a' is not a valid floating point value.";
    QTest::newRow("already full stop") << "Floating point overflow."
                                       << "Floating point overflow.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("blank sorts before") << "a "
                                        << "a ";
    QTest::newRow("minus sorts before") << "a-"
                                        << "a-";
    QTest::newRow("bracket sorts before") << "(a)"
                                          << "(a)";
    QTest::newRow("slash sorts after") << "1/"
                                       << "1/.";
    QTest::newRow("digit") << "0"
                           << "0.";
    // The last letter is far above 0x2E in Unicode, so the rule must compare whole UTF-16 units,
    // not Latin-1 bytes.
    QTest::newRow("cyrillic") << "Ошибка"
                              << "Ошибка.";
  }
  void fullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
  }

  void separatorOfLocale_data() {
    QTest::addColumn<QLocale>("locale");
    // Held as int so that a failed comparison prints a number.
    QTest::addColumn<int>("separator");
    QTest::newRow("C") << QLocale::c() << int(u'.');
    QTest::newRow("ru_RU") << QLocale(QStringLiteral("ru_RU")) << int(u',');
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")) << int(u',');
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << int(u'.');
    // A separator outside Latin-1, which would be lost if it were narrowed to one byte.
    QTest::newRow("fa_IR") << QLocale(QStringLiteral("fa_IR")) << int(u'\u066B');
  }
  void separatorOfLocale() {
    QFETCH(QLocale, locale);
    QFETCH(int, separator);
    QCOMPARE(int(DecimalSeparatorOf(locale)), separator);
  }

  void localeChangeReReadsTheSeparator() {
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));  // LANG=ru_RU.UTF-8
    TForm1 calculator;
    QCOMPARE(int(calculator.DecimalSeparator()), int(u','));
    // A value no locale in these tests uses, so the comma can come back only by reading the locale
    // again.
    calculator.SetDecimalSeparator(u'#');
    QEvent change(QEvent::LocaleChange);
    // sendEvent() delivers before it returns, so the next line needs no waiting.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(int(calculator.DecimalSeparator()), int(u','));
  }

  // The large sizes come from the installed icon theme, not the window.
  // The window's pixels are the installed icon's, channel for channel.
  void theWindowIconHasTheSizesAWindowManagerDraws() {
    const QIcon icon = QApplication::windowIcon();
    // Together with the six lookups below, the exact count rules out any further size.
    QCOMPARE(icon.availableSizes().size(), 6);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
               qPrintable(QString::number(size)));
      const QImage image = icon.pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QCOMPARE(image.size(), QSize(size, size));
      QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // transparent corner: a shape, not a tile
      // A file that cannot be loaded gives a null image, which differs from the icon's and fails
      // the comparison.
      const QImage installed =
          QImage(QStringLiteral(KL_RESOURCES_DIR "/icon/kasterby-levels-%1.png").arg(size))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QCOMPARE(image, installed);
    }
  }

  void errorBoxShowsMarkupAsPlainText() {
    // Text that Qt's automatic format detection would take for rich text. It ends in '>' (0x3E),
    // which sorts after '.', so a full stop is expected at the end.
    const QString pasted = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");
    const SeenBox seen = CaptureErrorBox([&] { ReportError(pasted); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, pasted + QLatin1Char('.'));
    QCOMPARE(seen.title, QStringLiteral("Расчет уровней Кастерби"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.labelFormat, Qt::PlainText);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
  }

  void errorBoxReleasesTheGrabAndRestoresFocus() {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The second field, so that focus falling to the first one by default would not pass for
    // restored focus.
    second->setFocus();
    // A grab held by the window would keep the mouse from the box, so the box has to release it.
    window.grabMouse();

    const SeenBox seen = CaptureErrorBox([] { ReportError(QStringLiteral("x")); });
    QVERIFY(seen.shown);
    QVERIFY(seen.grabReleased);
    // Activation returns through the event loop, hence the retry; the focus widget is meaningful
    // only once the window is active again.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), second);
  }

  void errorsOutOfEventHandlersAreReported_data() {
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("shown");
    QTest::newRow("std::exception")
        << std::function<void()>([] { throw std::runtime_error("Boom"); }) << "Boom.";
    // The no-break space between the digits must reach the box unchanged, neither dropped nor
    // turned into a plain blank.
    QTest::newRow("conversion error keeps the text")
        << std::function<void()>([] { throw core::ConversionError(u"1\u00A02"); })
        << QStringLiteral("'1\u00A02' is not a valid floating point value.");
    // An int is no std::exception and carries no text. The box still appears, with an empty
    // message to which no full stop is added.
    QTest::newRow("no message of its own") << std::function<void()>([] { throw 42; }) << "";
  }
  void errorsOutOfEventHandlersAreReported() {
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, shown);
    ThrowingWidget widget;
    widget.raise = raise;
    widget.show();
    QVERIFY(QTest::qWaitForWindowActive(&widget));

    const SeenBox seen = CaptureErrorBox([&] { QTest::keyClick(&widget, Qt::Key_A); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.title, QStringLiteral("Расчет уровней Кастерби"));

    // The loop goes on: the next event is dispatched as usual.
    widget.raise = nullptr;
    QTest::keyClick(&widget, Qt::Key_B);
    // One press that threw and one that did not.
    QCOMPARE(widget.keys, 2);
  }

  void errorsOutOfSignalHandlersAreReported() {
    QPushButton button;
    // The handler's body runs inside Dispatch(), so the exception is caught before it can unwind
    // through Qt's signal code, which does not support that.
    QObject::connect(&button, &QPushButton::clicked, &button,
                     [] { Dispatch([] { throw std::runtime_error("Clicked"); }); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const SeenBox seen = CaptureErrorBox([&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QCOMPARE(seen.text, QStringLiteral("Clicked."));
  }

  void failedStartUpIsReportedAndExitsWithOne() {
    // Neither of the two results expected below, so an unassigned code cannot pass.
    int code = -1;
    // The lambda needs its explicit int return type: a body that only throws would be deduced as
    // void.
    const SeenBox seen = CaptureErrorBox(
        [&] { code = RunGuarded([]() -> int { throw std::runtime_error("No windows"); }); });
    QCOMPARE(seen.text, QStringLiteral("No windows."));
    QCOMPARE(code, 1);
    // Without an exception the function's own result comes back.
    QCOMPARE(RunGuarded([] { return 0; }), 0);
  }
};

WINDOW_TEST_MAIN(Project1Test)
#include "project1_test.moc"
