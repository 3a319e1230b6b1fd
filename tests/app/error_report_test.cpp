#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <stdexcept>

#include "captured_error_box.h"
#include "core/decimal_text.h"
#include "qt_text.h"
#include "window_test_main.h"

namespace {

// A window whose key handler raises whatever it is given.
class ThrowingWidget : public QWidget {
 public:
  std::function<void()> raise;
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override {
    ++keys;
    if (raise) raise();
  }
};

// The message of a conversion error for the refused text, with its full stop.
QString RefusedMessage(const QString& between) {
  return u'\'' + between + QStringLiteral("' is not a valid floating point value.");
}

// The box that a conversion error for the refused text, raised by a key
// handler, brings up; a box not shown if the window never became active.
SeenBox BoxForRefused(const QString& refused) {
  ThrowingWidget widget;
  widget.raise = [&] { throw core::ConversionError(ToCore(refused)); };
  widget.show();
  if (!QTest::qWaitForWindowActive(&widget)) return {};
  return CaptureErrorBox([&] { QTest::keyClick(&widget, Qt::Key_A); });
}

}  // namespace

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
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
    QTest::newRow("cyrillic") << "Ошибка"
                              << "Ошибка.";
  }
  void fullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
  }

  void errorBoxShowsMarkupAsPlainText() {
    const QString pasted = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");
    const SeenBox seen = CaptureErrorBox([&] { ReportError(pasted); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, pasted + QLatin1Char('.'));
    QCOMPARE(seen.title, QStringLiteral("Расчет уровней Кастерби"));
    QVERIFY(seen.stopIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!seen.buttonIcons);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(seen.shownText, seen.text);
    QCOMPARE(seen.spokenText, seen.text);
  }

  // Direction marks in a refused text stay inside it: the box lays the text
  // out as an isolate, line by line, while copying and a screen reader give
  // the message itself.
  void refusedTextIsIsolatedInTheBox_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("laidOut");  // between the quotes, as the label holds it
    const QString start(QChar(0x2068)), end(QChar(0x2069));
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202E1,5abc") << start + QStringLiteral("\u202E1,5abc") + end;
    // The second line holds nothing that could turn its surroundings.
    QTest::newRow("right-to-left embedding, two lines")
        << QStringLiteral("\u202B1\n2") << start + QStringLiteral("\u202B1") + end + u'\n' + u'2';
    // Closed too, then the box's own isolate.
    QTest::newRow("an isolate of its own, unclosed")
        << QStringLiteral("\u20671") << start + QStringLiteral("\u20671") + end + end;
    QTest::newRow("left to right only: shown as it is")
        << QStringLiteral("1,5abc") << QStringLiteral("1,5abc");
    QTest::newRow("Hebrew") << QStringLiteral("\u05D0\u05D1")
                            << start + QStringLiteral("\u05D0\u05D1") + end;
  }
  void refusedTextIsIsolatedInTheBox() {
    QFETCH(QString, refused);
    QFETCH(QString, laidOut);
    const QString message = RefusedMessage(refused);
    const SeenBox seen = BoxForRefused(refused);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.labelText, RefusedMessage(laidOut));
    QCOMPARE(seen.shownText, message);
    QCOMPARE(seen.spokenText, message);
  }

  // In the scrolling view each piece of a long refused text is isolated
  // on its own, and copying leaves the isolates out.
  void longRefusedTextIsIsolatedInTheView() {
    const QString refused =
        QStringLiteral("\u202E") + QString(3000, u'7') + QStringLiteral("\u202Eab");
    const QString message = RefusedMessage(refused);
    const SeenBox seen = BoxForRefused(refused);
    QVERIFY(seen.scrolled);
    QCOMPARE(seen.shownText, message);
    QCOMPARE(seen.spokenText, message);
  }

  // The long-message view holds a line in pieces: each ends on a character
  // boundary, never between the halves of a character beyond the first
  // plane or between a letter and its accent, and copying gives the whole.
  void longMessagePiecesEndOnCharacters_data() {
    QTest::addColumn<QString>("refused");
    QTest::newRow("3,000 mathematical digits one")
        << QString::fromUcs4(U"\U0001D7CF").repeated(3000);
    QTest::newRow("2,000 letters with an accent") << QStringLiteral("e\u0301").repeated(2000);
  }
  void longMessagePiecesEndOnCharacters() {
    QFETCH(QString, refused);
    const QString message = RefusedMessage(refused);
    ErrorBox box(QStringLiteral("Расчет уровней Кастерби"), message, 1, refused.size());
    auto* view = box.findChild<QPlainTextEdit*>(QStringLiteral("messageView"));
    QVERIFY(view);
    QVERIFY(view->document()->blockCount() > 1);
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
      const QString text = block.text();
      QVERIFY2(!text.isEmpty() && !text.front().isLowSurrogate() &&
                   !text.back().isHighSurrogate() &&
                   text.front().category() != QChar::Mark_NonSpacing,
               qPrintable(QStringLiteral("block %1").arg(block.blockNumber())));
    }
    view->selectAll();
    view->copy();
    QCOMPARE(QApplication::clipboard()->text(), message);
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
    second->setFocus();
    window.grabMouse();

    const SeenBox seen = CaptureErrorBox([] { ReportError(QStringLiteral("x")); });
    QVERIFY(seen.shown);
    QVERIFY(seen.grabReleased);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), second);
  }

  void errorsOutOfEventHandlersAreReported_data() {
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("shown");
    QTest::newRow("std::exception")
        << std::function<void()>([] { throw std::runtime_error("Boom"); }) << "Boom.";
    QTest::newRow("conversion error keeps the text")
        << std::function<void()>([] { throw core::ConversionError(u"1\u00A02"); })
        << QStringLiteral("'1\u00A02' is not a valid floating point value.");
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
    QCOMPARE(widget.keys, 2);
  }

  void errorsOutOfSignalHandlersAreReported() {
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     [] { ReportingErrors([] { throw std::runtime_error("Clicked"); }); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const SeenBox seen = CaptureErrorBox([&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QCOMPARE(seen.text, QStringLiteral("Clicked."));
  }
};

WINDOW_TEST_MAIN(ErrorReportTest)
#include "error_report_test.moc"
