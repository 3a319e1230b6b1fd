#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/decimal_text.h"
#include "error_box.h"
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
