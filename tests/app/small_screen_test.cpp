#include <QScreen>

#include "program_windows.h"
#include "window_layout.h"
#include "window_test_main.h"

class SmallScreenTest : public QObject {
  Q_OBJECT

 private:
  ProgramWindows windows;

 private slots:
  void init() { QVERIFY(windows.Open()); }
  void cleanup() { windows.Close(); }

  // Where the fixed place would put the window past an edge, it comes back
  // just to that edge; a window larger than the screen starts at its left
  // or top edge, so that its caption and close box are on the screen.
  void windowsAreMovedBackOntoTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("place");
    for (const char* name : {"example", "help", "about"}) {
      const WindowLayout layout = Layout(name);
      QTest::newRow(name) << layout.form << layout.place;
    }
  }
  void windowsAreMovedBackOntoTheScreen() {
    QFETCH(QString, window);
    QFETCH(QPoint, place);
    SecondaryWindow* shown = nullptr;
    for (SecondaryWindow* each : {static_cast<SecondaryWindow*>(windows.example.get()),
                                  static_cast<SecondaryWindow*>(windows.help.get()),
                                  static_cast<SecondaryWindow*>(windows.about.get())}) {
      if (each->objectName() == window) shown = each;
    }
    QVERIFY(shown);
    shown->ShowFrom(windows.calculator.get());
    QVERIFY(QTest::qWaitForWindowActive(shown));

    const QRect screen = shown->screen()->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QVERIFY(screen.contains(frame.topLeft()));
    if (frame.width() <= screen.width()) {
      QVERIFY(frame.right() <= screen.right());
      const bool pastRight = place.x() + frame.width() > screen.right() + 1;
      QCOMPARE(frame.left(), pastRight ? screen.right() + 1 - frame.width() : place.x());
    } else {
      QCOMPARE(frame.left(), screen.left());
    }
    if (frame.height() <= screen.height()) {
      QVERIFY(frame.bottom() <= screen.bottom());
      const bool pastBottom = place.y() + frame.height() > screen.bottom() + 1;
      QCOMPARE(frame.top(), pastBottom ? screen.bottom() + 1 - frame.height() : place.y());
    } else {
      QCOMPARE(frame.top(), screen.top());
    }
  }
};

WINDOW_TEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
