#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "SecondaryWindow.h"
#include "program_windows.h"
#include "window_test_main.h"

namespace {

const QColor kMedGray(160, 160, 164);

template <typename T = QWidget>
T* Control(const QWidget* window, const QString& name) {
  T* control = window->findChild<T*>(name);
  if (!control) qFatal("no control %s", qPrintable(name));
  return control;
}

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
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      if (client.pixel(x, y) != picture.pixel(x + offset.x(), y + offset.y())) {
        qWarning("client pixel (%d, %d) differs", x, y);
        return false;
      }
    }
  }
  return true;
}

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
  std::unique_ptr<TForm1>& form1 = windows.form1;
  std::unique_ptr<TForm2>& form2 = windows.form2;
  std::unique_ptr<TForm6>& form6 = windows.form6;
  std::unique_ptr<TForm7>& form7 = windows.form7;

  SecondaryWindow* Window(const QString& name) {
    for (SecondaryWindow* window :
         {static_cast<SecondaryWindow*>(form2.get()), static_cast<SecondaryWindow*>(form6.get()),
          static_cast<SecondaryWindow*>(form7.get())}) {
      if (window->objectName() == name) return window;
    }
    qFatal("no window %s", qPrintable(name));
  }
  void ShowAndWait(SecondaryWindow* window) {
    window->ShowFrom(form1.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }
  // Opens the window and presses its button: key 0 clicks it with the mouse.
  void PressButton1(SecondaryWindow* window, int key) {
    ShowAndWait(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* button = Control<QPushButton>(window, QStringLiteral("Button1"));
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
    QTest::newRow("TForm2") << "Пример расчёта уровней Кастерби на недельном графике ФСК"
                            << QSize(906, 683) << QPoint(464, 258) << false;
    QTest::newRow("TForm6") << "Помощь" << QSize(578, 284) << QPoint(192, 114) << false;
    QTest::newRow("TForm7") << "О программе" << QSize(687, 250) << QPoint(458, 334) << true;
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
    QCOMPARE(window->minimumSize(), client);
    QCOMPARE(window->maximumSize(), client);
    QCOMPARE(window->frameGeometry().topLeft(), place);  // the offscreen platform has no frame
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!window->parentWidget());  // nobody's transient: it may lie behind the calculator

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), !dialogFrame);
    QVERIFY(flags & Qt::WindowSystemMenuHint);  // Qt gives every close box one

    QCOMPARE(window->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(QFontInfo(window->font()).pixelSize(), 11);
  }

  void helpAndAboutAreMediumGreyAndExampleIsButtonFace() {
    ShowAndWait(form6.get());
    ShowAndWait(form7.get());
    ShowAndWait(form2.get());
    QVERIFY(IsFilledWith(Client(form6.get()), QRect(575, 0, 3, 284), kMedGray));
    QVERIFY(IsFilledWith(Client(form7.get()), QRect(0, 0, 687, 20), kMedGray));
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QVERIFY(IsFilledWith(Client(form2.get()), QRect(905, 0, 1, 683), buttonFace));
  }

  void aboutWindowTextsAndFonts_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("script");
    QTest::addColumn<bool>("underlined");
    QTest::newRow("Label1") << QPoint(256, 24) << "Версия программы: 3.3" << true << false;
    QTest::newRow("Label2") << QPoint(184, 64) << "Сайт программы:" << true << true;
    QTest::newRow("Label3") << QPoint(328, 64) << "https://kasterby.example.org" << false << false;
    QTest::newRow("Label9") << QPoint(112, 96) << "Отдел продаж:" << true << true;
    QTest::newRow("Label7") << QPoint(416, 96) << "Техническая поддержка:" << true << true;
    QTest::newRow("Label8") << QPoint(32, 120) << "E-mail:" << true << false;
    QTest::newRow("Label5") << QPoint(88, 120) << "sales@example.org" << false << false;
    QTest::newRow("Label4") << QPoint(384, 120) << "E-mail:" << true << false;
    QTest::newRow("Label6") << QPoint(440, 120) << "support@example.org" << false << false;
    QTest::newRow("Label10") << QPoint(32, 144) << "ICQ:" << true << false;
    QTest::newRow("Label12") << QPoint(80, 146) << "123-456-789" << false << false;
    QTest::newRow("Label11") << QPoint(384, 144) << "ICQ:" << true << false;
    QTest::newRow("Label13") << QPoint(432, 146) << "987-654-321" << false << false;
  }
  void aboutWindowTextsAndFonts() {
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    QFETCH(bool, script);
    QFETCH(bool, underlined);
    // The labels fit their texts once the window is shown.
    form7->ShowFrom(form1.get());
    QVERIFY(QTest::qWaitForWindowExposed(form7.get()));
    const auto* label = Control<QLabel>(form7.get(), QTest::currentDataTag());
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->size(), label->sizeHint());  // sized to its text

    const QFont font = label->font();
    const QFontInfo shown(font);
    QCOMPARE(font.family(),
             script ? QStringLiteral("Monotype Corsiva") : QStringLiteral("MS Sans Serif"));
    QCOMPARE(shown.pixelSize(), script ? 19 : 16);
    QCOMPARE(shown.bold(), !script);
    QCOMPARE(shown.underline(), underlined);
    if (script) {
      // A chancery face stands in where the named one is missing, and it
      // must have every letter of the text.
      const QString face = shown.family().section(QStringLiteral(" ["), 0, 0);  // less the foundry
      QVERIFY2(QStringList({"Monotype Corsiva", "Z003", "TeX Gyre Chorus", "URW Chancery L"})
                   .contains(face),
               qPrintable(face));
      const QFontMetrics metrics(font);
      for (const QChar letter : text) QVERIFY2(metrics.inFont(letter), qPrintable(QString(letter)));
    }
  }

  void aboutWindowPaintsTheMessengerNumberBlackOnGrey() {
    const auto* label = Control<QLabel>(form7.get(), QStringLiteral("Label12"));
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), kMedGray);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
  }

  void buttonsStandWhereDescribedAndTakeTheFocus_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("TForm6") << QRect(232, 248, 113, 25) << "Открыть пример";
    QTest::newRow("TForm7") << QRect(296, 208, 89, 25) << "Закрыть";
  }
  void buttonsStandWhereDescribedAndTakeTheFocus() {
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    SecondaryWindow* window = Window(QTest::currentDataTag());
    ShowAndWait(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* button = Control<QPushButton>(window, QStringLiteral("Button1"));
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->text(), text);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(QFontInfo(button->font()).pixelSize(), 11);
  }

  void exampleWindowTakesNoFocus() {
    for (const QWidget* child : form2->findChildren<QWidget*>()) {
      QCOMPARE(child->focusPolicy(), Qt::NoFocus);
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
    PressButton1(form6.get(), key);
    QTRY_VERIFY(form2->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), form2.get());
    QVERIFY(form6->isVisible());  // modeless: the help window stays
  }

  void aboutButtonClosesByClickEnterAndSpace_data() {
    helpButtonOpensTheExampleByClickEnterAndSpace_data();
  }
  void aboutButtonClosesByClickEnterAndSpace() {
    QFETCH(int, key);
    PressButton1(form7.get(), key);
    QTRY_VERIFY(form7->isHidden());
  }

  void escapeClosesNone() {
    for (SecondaryWindow* window :
         {static_cast<SecondaryWindow*>(form2.get()), static_cast<SecondaryWindow*>(form6.get()),
          static_cast<SecondaryWindow*>(form7.get())}) {
      ShowAndWait(window);
      QVERIFY(QTest::qWaitForWindowActive(window));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                      Qt::Key_Escape);
      QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
    }
  }

  void showingTwiceLeavesOneWindowInFront() {
    form1->findChild<QAction*>(QStringLiteral("N11"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(form2.get()));
    form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1.get()));
    form6->findChild<QPushButton*>(QStringLiteral("Button1"))->click();  // the same example
    QTRY_COMPARE(QApplication::activeWindow(), form2.get());
    int examples = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      examples += qobject_cast<const TForm2*>(window) != nullptr;
    }
    QCOMPARE(examples, 1);
    QVERIFY(form1->isVisible());  // modeless
  }

  void closingHidesAndShowingAgainKeepsPlaceAndState() {
    ShowAndWait(form7.get());
    const QPoint moved(300, 200);
    form7->move(moved);
    auto* label = Control<QLabel>(form7.get(), QStringLiteral("Label5"));
    QVERIFY(form7->close());
    QVERIFY(form7->isHidden());
    QCOMPARE(form7->findChild<QLabel*>(QStringLiteral("Label5")), label);  // not destroyed
    form1->findChild<QAction*>(QStringLiteral("N1"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(form7.get()));
    QCOMPARE(form7->frameGeometry().topLeft(), moved);
  }

  void aMinimisedWindowStaysMinimisedWhenShownAgain() {
    ShowAndWait(form6.get());
    form6->showMinimized();
    QTRY_VERIFY(form6->isMinimized());
    form6->ShowFrom(form1.get());
    QVERIFY(form6->isMinimized());
    QVERIFY(form6->isVisible());
  }

  void minimisingTheCalculatorTakesTheOpenWindowsAlong() {
    ShowAndWait(form2.get());
    ShowAndWait(form7.get());
    form1->showMinimized();
    QTRY_VERIFY(form1->isMinimized());
    QVERIFY(form2->isHidden());
    QVERIFY(form7->isHidden());
    form1->showNormal();
    QTRY_VERIFY(!form1->isMinimized());
    QVERIFY(form2->isVisible());
    QVERIFY(form7->isVisible());
    QVERIFY(form6->isHidden());  // it was not open
  }

  void picturesAreBaselineJpegsOfTheirSize_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("example chart") << ":/pictures/example-chart.jpg" << QSize(918, 718);
    QTest::newRow("help, input") << ":/pictures/help-input.jpg" << QSize(287, 233);
    QTest::newRow("help, results") << ":/pictures/help-results.jpg" << QSize(287, 233);
  }
  void picturesAreBaselineJpegsOfTheirSize() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QImageReader reader(resource);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), size);
    QVERIFY(!reader.read().isNull());

    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith(QByteArray::fromHex("ffd8ffe0")));  // an APP0 segment first ...
    QCOMPARE(data.mid(6, 5), QByteArray("JFIF\0", 5));          // ... which is JFIF
    QVERIFY(data.contains(QByteArray::fromHex("ffc0")));        // baseline frame
    QVERIFY(!data.contains(QByteArray::fromHex("ffc2")));       // not progressive
  }

  void picturesAreDecodedWhenTheirWindowIsFirstShown() {
    auto* example = Control<QLabel>(form2.get(), QStringLiteral("Image1"));
    auto* help = Control<QLabel>(form6.get(), QStringLiteral("Image2"));
    QVERIFY(example->pixmap().isNull());
    QVERIFY(help->pixmap().isNull());
    ShowAndWait(form2.get());
    QCOMPARE(example->pixmap().size(), QSize(918, 718));
    QVERIFY(help->pixmap().isNull());
  }

  // Start-up must not pay for windows nobody has asked for yet: none has a
  // native window, and none of their children either, until it is shown.
  void hiddenWindowsHaveNoNativeWindowUntilShown() {
    for (QWidget* window : {static_cast<QWidget*>(form2.get()), static_cast<QWidget*>(form6.get()),
                            static_cast<QWidget*>(form7.get())}) {
      QVERIFY2(!window->testAttribute(Qt::WA_WState_Created), window->metaObject()->className());
      QVERIFY(window->windowHandle() == nullptr);
    }
    ShowAndWait(form7.get());
    QVERIFY(form7->testAttribute(Qt::WA_WState_Created));
    QVERIFY(!form6->testAttribute(Qt::WA_WState_Created));
  }

  void exampleWindowShowsItsPictureOffset() {
    ShowAndWait(form2.get());
    QCOMPARE(Control(form2.get(), QStringLiteral("Image1"))->geometry(), QRect(-8, -32, 913, 713));
    const QImage client = Client(form2.get());
    const QImage picture = Picture(QStringLiteral(":/pictures/example-chart.jpg"));
    QVERIFY(ShowsPicture(client, QRect(0, 0, 905, 681), picture, QPoint(8, 32)));
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QVERIFY(IsFilledWith(client, QRect(905, 0, 1, 683), buttonFace));
    QVERIFY(IsFilledWith(client, QRect(0, 681, 906, 2), buttonFace));
  }

  void helpWindowShowsBothPicturesFromTheirCorners() {
    ShowAndWait(form6.get());
    QCOMPARE(Control(form6.get(), QStringLiteral("Image1"))->geometry(), QRect(0, 0, 289, 233));
    QCOMPARE(Control(form6.get(), QStringLiteral("Image2"))->geometry(), QRect(288, 0, 289, 233));
    const QImage client = Client(form6.get());
    QVERIFY(ShowsPicture(client, QRect(0, 0, 287, 233),
                         Picture(QStringLiteral(":/pictures/help-input.jpg")), QPoint(0, 0)));
    QVERIFY(ShowsPicture(client, QRect(288, 0, 287, 233),
                         Picture(QStringLiteral(":/pictures/help-results.jpg")), QPoint(-288, 0)));
    QVERIFY(IsFilledWith(client, QRect(287, 0, 1, 233), kMedGray));
    QVERIFY(IsFilledWith(client, QRect(575, 0, 3, 233), kMedGray));
    QVERIFY(IsFilledWith(client, QRect(0, 233, 578, 15), kMedGray));  // above the button
  }

  void aHiddenWindowOpensOnTheRequestersMonitor_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("own");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QPoint>("expected");
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024), above(0, -768, 1024, 768);
    QTest::newRow("same monitor: unchanged, even past its edge")
        << QRect(464, 258, 908, 704) << left << left << QPoint(464, 258);
    QTest::newRow("to the right: same offset")
        << QRect(192, 114, 580, 305) << left << right << QPoint(1920 + 192, 114);
    QTest::newRow("to a smaller one: pulled back inside")
        << QRect(464, 400, 908, 704) << left << right << QPoint(1920 + 1280 - 908, 1024 - 704);
    QTest::newRow("to one above: same offset, pulled back from its right edge")
        << QRect(458, 334, 689, 271) << left << above << QPoint(1024 - 689, -768 + 334);
    QTest::newRow("larger than the monitor: its top-left stays on it")
        << QRect(464, 258, 908, 704) << left << QRect(0, -600, 800, 600) << QPoint(0, -600);
    QTest::newRow("back from the right")
        << QRect(2000, 100, 580, 305) << right << left << QPoint(80, 100);
  }
  void aHiddenWindowOpensOnTheRequestersMonitor() {
    QFETCH(QRect, frame);
    QFETCH(QRect, own);
    QFETCH(QRect, target);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceOnMonitor(frame, own, target), expected);
  }
};

WINDOW_TEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
