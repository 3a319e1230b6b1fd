#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <utility>

#include "program_windows.h"
#include "secondary_window.h"
#include "window_layout.h"
#include "window_test_main.h"

namespace {

// These expected values are loaded during static initialisation, before main() runs, and are
// shared by the data tables and the tests.
const QColor kMedGray = LayoutColour("medGray");
const WindowLayout kExample = Layout("example");
const WindowLayout kHelp = Layout("help");
const WindowLayout kAbout = Layout("about");

// The help and about windows have one button each.
QPushButton* TheButton(const QWidget* window) {
  // The search covers nested children too, so a button added anywhere in either window stops the
  // run here.
  const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
  if (buttons.size() != 1)
    qFatal("%s has %d buttons", qPrintable(window->objectName()), int(buttons.size()));
  return buttons.front();
}

// A missing picture ends the run at once instead of turning up later as a misleading pixel
// difference.
QImage Picture(const QString& resource) {
  QImage image(resource);
  if (image.isNull()) qFatal("no picture %s", qPrintable(resource));
  return image.convertToFormat(QImage::Format_RGB32);
}

// The window's client area as the user sees it.
QImage Client(QWidget* window) {
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// True when every pixel of `part` of the client area is the picture's pixel
// at the same place shifted by `offset`.
bool ShowsPicture(const QImage& client, const QRect& part, const QImage& picture,
                  const QPoint& offset) {
  // Both ends are inclusive, as QRect defines right() and bottom(). The part must lie inside the
  // client and, once shifted, inside the picture.
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      // Callers pass the control's negated top-left corner. For a control at (-3, -5) the offset
      // is (3, 5), and client pixel (0, 0) is compared with picture pixel (3, 5).
      if (client.pixel(x, y) != picture.pixel(x + offset.x(), y + offset.y())) {
        qWarning("client pixel (%d, %d) differs", x, y);
        return false;
      }
    }
  }
  return true;
}

// An empty part counts as filled, since the loops do not run; the callers' rectangles must
// therefore contain pixels.
bool IsFilledWith(const QImage& client, const QRect& part, const QColor& colour) {
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      if (client.pixelColor(x, y) != colour) {
        qWarning("client pixel (%d, %d) is %s", x, y, qPrintable(client.pixelColor(x, y).name()));
        return false;
      }
    }
  }
  return true;
}

}  // namespace

class SecondaryWindowsTest : public QObject {
  Q_OBJECT

 private:
  ProgramWindows windows;
  // References to the owning pointers, not to the windows, so they stay valid while Open() and
  // Close() replace what is owned. They must be declared after the member they bind to.
  std::unique_ptr<CalculatorWindow>& calculator = windows.calculator;
  std::unique_ptr<ExampleWindow>& example = windows.example;
  std::unique_ptr<HelpWindow>& help = windows.help;
  std::unique_ptr<AboutWindow>& about = windows.about;

  SecondaryWindow* Window(const QString& name) {
    // The casts give the list a single element type; the three pointer types differ, and none
    // could be deduced from them.
    for (SecondaryWindow* window :
         {static_cast<SecondaryWindow*>(example.get()), static_cast<SecondaryWindow*>(help.get()),
          static_cast<SecondaryWindow*>(about.get())}) {
      if (window->objectName() == name) return window;
    }
    // qFatal() does not return, so no value is needed after it.
    qFatal("no window %s", qPrintable(name));
  }
  void ShowAndWait(SecondaryWindow* window) {
    window->ShowFrom(calculator.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }
  // Opens the window and presses its button: key 0 clicks it with the mouse.
  void PressTheButton(SecondaryWindow* window, int key) {
    ShowAndWait(window);
    // Key events depend on an active window, so exposure alone is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPushButton* button = TheButton(window);
    if (key == 0) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QTest::keyClick(button, Qt::Key(key));
    }
  }

 private slots:
  void init() { QVERIFY(windows.Open()); }
  void cleanup() { windows.Close(); }

  void windowsHaveTheirFrameSizeAndPlace_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("dialogFrame");
    for (const WindowLayout& window : {kExample, kHelp, kAbout}) {
      // The tag doubles as the window's object name: the test passes it to Window(), and the font
      // lookup compares it with the form name.
      QTest::newRow(qPrintable(window.form))
          << window.caption << window.client << window.place << window.dialogFrame;
    }
  }
  void windowsHaveTheirFrameSizeAndPlace() {
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QPoint, place);
    QFETCH(bool, dialogFrame);
    SecondaryWindow* window = Window(QTest::currentDataTag());
    QVERIFY(window->isHidden());  // created hidden
    ShowAndWait(window);

    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->size(), client);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window->minimumSize(), client);
    QCOMPARE(window->maximumSize(), client);
    QCOMPARE(window->frameGeometry().topLeft(), place);  // the offscreen platform has no frame
    // Closing one of these windows must not count towards ending the application.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!window->parentWidget());  // nobody's transient: it may lie behind the calculator

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A dialog frame goes without the minimise button; an ordinary frame has it.
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), !dialogFrame);
    QVERIFY(flags & Qt::WindowSystemMenuHint);  // Qt gives every close box one

    FontLayout font;
    for (const WindowLayout& layout : {kExample, kHelp, kAbout}) {
      if (layout.form == window->objectName()) font = layout.font;
    }
    // The family is compared as requested, because the installed font may be a substitute; the
    // pixel size is compared as resolved.
    QCOMPARE(window->font().family(), font.family);
    QCOMPARE(QFontInfo(window->font()).pixelSize(), font.pixels);
  }

  void helpAndAboutAreMediumGreyAndExampleIsButtonFace() {
    ShowAndWait(help.get());
    ShowAndWait(about.get());
    ShowAndWait(example.get());
    // Right of the last picture; above the first label; the last column.
    const int pictureEnd = kHelp.Control(QStringLiteral("resultsPicture")).rect.x() +
                           Picture(QStringLiteral(":/pictures/help_results.jpg")).width();
    QVERIFY(IsFilledWith(
        Client(help.get()),
        QRect(pictureEnd, 0, kHelp.client.width() - pictureEnd, kHelp.client.height()), kMedGray));
    QVERIFY(IsFilledWith(Client(about.get()), QRect(0, 0, kAbout.client.width(), 20), kMedGray));
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // One column is enough: the chart stops one column short of the client's right edge.
    QVERIFY(IsFilledWith(Client(example.get()),
                         QRect(kExample.client.width() - 1, 0, 1, kExample.client.height()),
                         buttonFace));
  }

  void aboutWindowTextsAndFonts_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FontLayout>("font");
    for (const ControlLayout& label : kAbout.controls) {
      if (label.kind != QLatin1String("label")) continue;
      // The label's name serves as the tag, so the test can find the widget itself by it.
      QTest::newRow(qPrintable(label.name)) << label.rect.topLeft() << label.text << label.font;
    }
  }
  void aboutWindowTextsAndFonts() {
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    QFETCH(FontLayout, font);
    const bool script = font.family == QLatin1String("Monotype Corsiva");
    // The labels fit their texts once the window is shown.
    about->ShowFrom(calculator.get());
    QVERIFY(QTest::qWaitForWindowExposed(about.get()));
    const auto* label = Control<QLabel>(about.get(), QTest::currentDataTag());
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->size(), label->sizeHint());  // sized to its text

    // QFontInfo describes the font really used, while the label's own font holds only the request.
    const QFontInfo shown(label->font());
    QCOMPARE(label->font().family(), font.family);
    QCOMPARE(shown.pixelSize(), font.pixels);
    QCOMPARE(shown.bold(), font.bold);
    QCOMPARE(shown.underline(), font.underline);
    if (script) {
      // A chancery face stands in where the named one is missing, and it
      // must have every letter of the text.
      const QString face = shown.family().section(QStringLiteral(" ["), 0, 0);  // less the foundry
      QVERIFY2(QStringList({"Monotype Corsiva", "Z003", "TeX Gyre Chorus", "URW Chancery L"})
                   .contains(face),
               qPrintable(face));
      const QFontMetrics metrics(label->font());
      // Checked letter by letter, since a face lacking one would have that letter drawn from
      // another font.
      for (const QChar letter : text) QVERIFY2(metrics.inFont(letter), qPrintable(QString(letter)));
    }
  }

  void aboutWindowPaintsTheMessengerNumberBlackOnGrey() {
    const ControlLayout& layout = kAbout.Control(QStringLiteral("salesIcq"));
    const auto* label = Control<QLabel>(about.get(), "salesIcq");
    // Without this flag the label would not paint its palette's Window colour, and the next check
    // would say nothing about what is seen.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), layout.background);
    QCOMPARE(label->palette().color(QPalette::WindowText), layout.colour);
  }

  void buttonsKeepTheirFormGeometryAndTakeTheFocus_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    for (const WindowLayout& window : {kHelp, kAbout}) {
      for (const ControlLayout& control : window.controls) {
        if (control.kind == QLatin1String("button")) {
          // The tag is the form's name, which works because each of the two windows has one button
          // and so gives one row.
          QTest::newRow(qPrintable(window.form)) << control.rect << control.text;
        }
      }
    }
  }
  void buttonsKeepTheirFormGeometryAndTakeTheFocus() {
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    SecondaryWindow* window = Window(QTest::currentDataTag());
    ShowAndWait(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QPushButton* button = TheButton(window);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->text(), text);
    QCOMPARE(QApplication::focusWidget(), button);
    // The help window's font size is expected of the about window's button as well.
    QCOMPARE(QFontInfo(button->font()).pixelSize(), kHelp.font.pixels);
  }

  void exampleWindowTakesNoFocus() {
    // The focus policy is set on the widgets themselves, so the window need not be shown.
    for (const QWidget* child : example->findChildren<QWidget*>()) {
      QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    }
  }

  void helpButtonOpensTheExampleByClickEnterAndSpace_data() {
    QTest::addColumn<int>("key");  // 0: a mouse click
    QTest::newRow("click") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void helpButtonOpensTheExampleByClickEnterAndSpace() {
    QFETCH(int, key);
    PressTheButton(help.get(), key);
    // Retried because the effects of the press may arrive through the event loop.
    QTRY_VERIFY(example->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), example.get());
    QVERIFY(help->isVisible());  // modeless: the help window stays
  }

  void aboutButtonClosesByClickEnterAndSpace_data() {
    // Runs the other table's code, so both tests share the column "key" and the same three rows.
    helpButtonOpensTheExampleByClickEnterAndSpace_data();
  }
  void aboutButtonClosesByClickEnterAndSpace() {
    QFETCH(int, key);
    PressTheButton(about.get(), key);
    QTRY_VERIFY(about->isHidden());
  }

  void escapeClosesNone() {
    for (SecondaryWindow* window :
         {static_cast<SecondaryWindow*>(example.get()), static_cast<SecondaryWindow*>(help.get()),
          static_cast<SecondaryWindow*>(about.get())}) {
      ShowAndWait(window);
      QVERIFY(QTest::qWaitForWindowActive(window));
      // In the example window no child takes the focus, so the key goes to the window itself; in
      // the others it goes to the focused widget.
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                      Qt::Key_Escape);
      QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
    }
  }

  // Where the window manager lets Alt+F4 through to the program, the
  // program closes the active window itself: a secondary window hides, the
  // calculator closes.
  void altF4ReachingTheProgramClosesTheActiveWindow() {
    ShowAndWait(about.get());
    QVERIFY(QTest::qWaitForWindowActive(about.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(about->isHidden());
    QVERIFY(calculator->isVisible());

    calculator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(calculator.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);  // F4 alone does nothing
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(calculator->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(calculator->isHidden());
  }

  void showingTwiceLeavesOneWindowInFront() {
    calculator->findChild<QAction*>(QStringLiteral("exampleAction"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(example.get()));
    // Puts the calculator in front, so that the example has to be raised again and not merely left
    // where it was.
    calculator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(calculator.get()));
    // click() works although the help window is still hidden; only its connection to the example
    // is wanted.
    TheButton(help.get())->click();  // the same example
    QTRY_COMPARE(QApplication::activeWindow(), example.get());
    int examples = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      // The comparison adds 1 for each top-level window of that type, so a second instance would
      // give 2.
      examples += qobject_cast<const ExampleWindow*>(window) != nullptr;
    }
    QCOMPARE(examples, 1);
    QVERIFY(calculator->isVisible());  // modeless
  }

  void closingHidesAndShowingAgainKeepsPlaceAndState() {
    ShowAndWait(about.get());
    // A place set by hand, so that opening the window at its layout position again would be
    // noticed.
    const QPoint moved(300, 200);
    about->move(moved);
    auto* label = Control<QLabel>(about.get(), "salesEmail");
    QVERIFY(about->close());
    QVERIFY(about->isHidden());
    // The same address as before closing shows that the children were kept and not built anew.
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("salesEmail")), label);  // not destroyed
    calculator->findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(about.get()));
    QCOMPARE(about->frameGeometry().topLeft(), moved);
  }

  void aMinimisedWindowStaysMinimisedWhenShownAgain() {
    ShowAndWait(help.get());
    help->showMinimized();
    QTRY_VERIFY(help->isMinimized());
    help->ShowFrom(calculator.get());
    // Asking for the window again must not restore it; isVisible() is true for a minimised window
    // too.
    QVERIFY(help->isMinimized());
    QVERIFY(help->isVisible());
  }

  void minimisingTheCalculatorTakesTheOpenWindowsAlong() {
    ShowAndWait(example.get());
    ShowAndWait(about.get());
    calculator->showMinimized();
    QTRY_VERIFY(calculator->isMinimized());
    // The open windows are hidden, not minimised one by one, and come back when the calculator is
    // restored.
    QVERIFY(example->isHidden());
    QVERIFY(about->isHidden());
    calculator->showNormal();
    QTRY_VERIFY(!calculator->isMinimized());
    QVERIFY(example->isVisible());
    QVERIFY(about->isVisible());
    QVERIFY(help->isHidden());  // it was not open
  }

  // A screen reader meets each window as a dialog named by its caption, and
  // each picture by its short description (tests/behaviour/layout.json),
  // which the page gives as its alternative text; the window's description
  // names its pictures, and the about window's is its text.
  void screenReadersMeetDialogsAndDescribedPictures() {
    const std::pair<SecondaryWindow*, const WindowLayout*> cases[] = {
        {example.get(), &kExample}, {help.get(), &kHelp}, {about.get(), &kAbout}};
    for (const auto& [window, form] : cases) {
      ShowAndWait(window);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
      QCOMPARE(accessible->role(), QAccessible::Dialog);
      QCOMPARE(accessible->text(QAccessible::Name), form->caption);
      QStringList descriptions;
      for (const ControlLayout& control : form->controls) {
        if (control.kind != QLatin1String("picture")) continue;
        QVERIFY2(!control.description.isEmpty(), qPrintable(control.name));
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(
            Control<QLabel>(window, control.name.toLatin1().constData()));
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), control.description);
        descriptions << control.description;
      }
      if (!descriptions.isEmpty()) {
        QCOMPARE(accessible->text(QAccessible::Description),
                 descriptions.join(QStringLiteral(". ")));
      }
    }
    const QString description =
        QAccessible::queryAccessibleInterface(about.get())->text(QAccessible::Description);
    for (const QLabel* label : about->findChildren<QLabel*>()) {
      QVERIFY2(description.contains(label->text()), qPrintable(label->objectName()));
    }
  }

  void picturesAreBaselineJpegsOfTheirSize_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("example chart") << ":/pictures/example_chart.jpg" << QSize(918, 718);
    QTest::newRow("help, input") << ":/pictures/help_input.jpg" << QSize(287, 233);
    QTest::newRow("help, results") << ":/pictures/help_results.jpg" << QSize(287, 233);
    // Twice the plain file on both sides: 918 x 718 becomes 1836 x 1436, and 287 x 233 becomes 574
    // x 466.
    QTest::newRow("example chart, twice") << ":/pictures/example_chart@2x.jpg" << QSize(1836, 1436);
    QTest::newRow("help, input, twice") << ":/pictures/help_input@2x.jpg" << QSize(574, 466);
    QTest::newRow("help, results, twice") << ":/pictures/help_results@2x.jpg" << QSize(574, 466);
  }
  void picturesAreBaselineJpegsOfTheirSize() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QImageReader reader(resource);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), size);
    // Size and format can be known from the header alone; reading the image proves that the rest
    // decodes.
    QVERIFY(!reader.read().isNull());

    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith(QByteArray::fromHex("ffd8ffe0")));  // an APP0 segment first ...
    // Bytes 0 to 3 are the two markers and bytes 4 and 5 the segment's length, so the identifier
    // starts at 6. The explicit length of 5 keeps its closing zero byte in the comparison.
    QCOMPARE(data.mid(6, 5), QByteArray("JFIF\0", 5));          // ... which is JFIF
    // Searching all the data works because compressed scan data follows an FF byte with 00 or a
    // restart marker, so neither of these pairs can arise there.
    QVERIFY(data.contains(QByteArray::fromHex("ffc0")));        // baseline frame
    QVERIFY(!data.contains(QByteArray::fromHex("ffc2")));       // not progressive
  }

  void picturesAreDecodedWhenTheirWindowIsFirstShown() {
    auto* chart = Control<QLabel>(example.get(), "chartPicture");
    auto* results = Control<QLabel>(help.get(), "resultsPicture");
    QVERIFY(chart->pixmap().isNull());
    QVERIFY(results->pixmap().isNull());
    ShowAndWait(example.get());
    QCOMPARE(chart->pixmap().size(), QSize(918, 718));
    // Showing one window must not decode the pictures of another.
    QVERIFY(results->pixmap().isNull());
  }

  // Start-up must not pay for windows nobody has asked for yet: none has a
  // native window, and none of their children either, until it is shown.
  void hiddenWindowsHaveNoNativeWindowUntilShown() {
    for (QWidget* window : {static_cast<QWidget*>(example.get()), static_cast<QWidget*>(help.get()),
                            static_cast<QWidget*>(about.get())}) {
      // Qt sets this attribute once a widget has its native window, so it shows whether one was
      // made even while the window is hidden.
      QVERIFY2(!window->testAttribute(Qt::WA_WState_Created), window->metaObject()->className());
      QVERIFY(window->windowHandle() == nullptr);
    }
    ShowAndWait(about.get());
    QVERIFY(about->testAttribute(Qt::WA_WState_Created));
    // Showing one window creates nothing for the others.
    QVERIFY(!help->testAttribute(Qt::WA_WState_Created));
  }

  void exampleWindowShowsItsPictureOffset() {
    ShowAndWait(example.get());
    const QRect control = kExample.Control(QStringLiteral("chartPicture")).rect;
    QCOMPARE(Control(example.get(), "chartPicture")->geometry(), control);
    const QImage client = Client(example.get());
    const QImage picture = Picture(QStringLiteral(":/pictures/example_chart.jpg"));
    // The control reaches one column and two rows short of the client's
    // edges; there the background shows.
    const QRect shown = control.intersected(QRect(QPoint(0, 0), kExample.client));
    QCOMPARE(shown.size(), kExample.client - QSize(1, 2));
    QVERIFY(ShowsPicture(client, shown, picture, -control.topLeft()));
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // right() is the last column inside, so right() + 1 is the first one outside. In a client 100
    // wide, a part covering columns 0 to 98 leaves column 99.
    QVERIFY(
        IsFilledWith(client, QRect(shown.right() + 1, 0, 1, kExample.client.height()), buttonFace));
    QVERIFY(
        IsFilledWith(client, QRect(0, shown.bottom() + 1, kExample.client.width(), 2), buttonFace));
  }

  void helpWindowShowsBothPicturesFromTheirCorners() {
    ShowAndWait(help.get());
    const QRect input = kHelp.Control(QStringLiteral("inputPicture")).rect;
    const QRect results = kHelp.Control(QStringLiteral("resultsPicture")).rect;
    const QRect button = kHelp.Control(QStringLiteral("openExampleButton")).rect;
    QCOMPARE(Control(help.get(), "inputPicture")->geometry(), input);
    QCOMPARE(Control(help.get(), "resultsPicture")->geometry(), results);
    const QImage client = Client(help.get());
    // Each picture at its natural size from its control's corner; the
    // pictures are narrower than their controls.
    const QImage inputPicture = Picture(QStringLiteral(":/pictures/help_input.jpg"));
    const QImage resultsPicture = Picture(QStringLiteral(":/pictures/help_results.jpg"));
    // Takes the picture's size, not the control's, because reading beyond the picture's edge would
    // compare nothing real.
    const QRect inputShown(input.topLeft(), inputPicture.size());
    const QRect resultsShown(results.topLeft(), resultsPicture.size());
    QVERIFY(ShowsPicture(client, inputShown, inputPicture, -input.topLeft()));
    QVERIFY(ShowsPicture(client, resultsShown, resultsPicture, -results.topLeft()));
    QVERIFY(IsFilledWith(client, QRect(inputShown.right() + 1, 0, 1, input.height()), kMedGray));
    // The width counts the columns from right() + 1 to the client's last one: with a client 580
    // wide and right() at 500, that is 79 columns, 501 to 579.
    QVERIFY(IsFilledWith(client,
                         QRect(resultsShown.right() + 1, 0,
                               kHelp.client.width() - resultsShown.right() - 1, results.height()),
                         kMedGray));
    // The height counts the rows strictly between the picture control and the button: from a
    // bottom at 239 to a top at 250 there are 10, rows 240 to 249.
    QVERIFY(IsFilledWith(
        client,
        QRect(0, input.bottom() + 1, kHelp.client.width(), button.top() - input.bottom() - 1),
        kMedGray));  // above the button
  }

  void aHiddenWindowOpensOnTheRequestersMonitor_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("own");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QPoint>("expected");
    // The monitors share one coordinate space, so the one on the right starts at x = 1920 and the
    // one above has negative y values.
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024), above(0, -768, 1024, 768);
    QTest::newRow("same monitor: unchanged, even past its edge")
        << QRect(500, 300, 908, 704) << left << left << QPoint(500, 300);
    // The offset from the window's own monitor, (200, 100), is added to the target's corner,
    // giving (2120, 100).
    QTest::newRow("to the right: same offset")
        << QRect(200, 100, 580, 305) << left << right << QPoint(1920 + 200, 100);
    // The same offset would give (2420, 400), with edges at 3328 and 1104. Those pass 3200 and
    // 1024, so the window moves back to (2292, 320).
    QTest::newRow("to a smaller one: pulled back inside")
        << QRect(500, 400, 908, 704) << left << right << QPoint(1920 + 1280 - 908, 1024 - 704);
    // Only x is corrected: 450 + 689 = 1139 passes 1024, so x becomes 335. The bottom edge, -438 +
    // 271 = -167, is still above 0, so y stays at -438.
    QTest::newRow("to one above: same offset, pulled back from its right edge")
        << QRect(450, 330, 689, 271) << left << above << QPoint(1024 - 689, -768 + 330);
    // Pulling back by the right edge alone would give x = 800 - 908 = -108; the left and top edges
    // take precedence, so the corner is the monitor's own.
    QTest::newRow("larger than the monitor: its top-left stays on it")
        << QRect(500, 300, 908, 704) << left << QRect(0, -600, 800, 600) << QPoint(0, -600);
    // The offset is taken from the monitor being left: 2000 - 1920 = 80.
    QTest::newRow("back from the right")
        << QRect(2000, 100, 580, 305) << right << left << QPoint(80, 100);
  }
  void aHiddenWindowOpensOnTheRequestersMonitor() {
    QFETCH(QRect, frame);
    QFETCH(QRect, own);
    QFETCH(QRect, target);
    QFETCH(QPoint, expected);
    // Works on rectangles alone, so arrangements of several monitors can be checked without having
    // them.
    QCOMPARE(PlaceOnMonitor(frame, own, target), expected);
  }
};

WINDOW_TEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
