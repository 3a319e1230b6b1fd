// Runs in a right-to-left locale (he_IL): only the menu bar follows it.
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include "program_windows.h"
#include "window_test_main.h"

class ReadingOrderTest : public QObject {
  Q_OBJECT

 private:
  ProgramWindows windows;

 private slots:
  void init() { QVERIFY(windows.Open()); }
  void cleanup() { windows.Close(); }

  void onlyTheMenuBarReadsRightToLeft() {
    // The test means something only if the system locale really is right-to-left.
    QCOMPARE(QLocale::system().textDirection(), Qt::RightToLeft);
    // The application's default direction stays left-to-right, so the menu bar's direction is an
    // exception set on it.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    const QWidget* calculator = windows.calculator.get();
    auto* bar = Control<QMenuBar>(calculator, "menuBar");
    auto* help = Control<QMenu>(calculator, "helpMenu");
    QCOMPARE(bar->layoutDirection(), Qt::RightToLeft);
    // Right-justified and ordered from the right: "Помощь", then "О программе".
    const QRect helpItem = bar->actionGeometry(help->menuAction());
    const QRect aboutItem = bar->actionGeometry(Control<QAction>(calculator, "aboutAction"));
    QVERIFY(helpItem.left() > aboutItem.right());
    // In a bar 400 pixels wide the first item must end beyond pixel 300.
    QVERIFY(helpItem.right() > bar->width() * 3 / 4);

    QCOMPARE(help->layoutDirection(), Qt::LeftToRight);
    // findChildren() descends through all levels but leaves out the window itself, so the four
    // windows are added below.
    QList<QWidget*> others = calculator->findChildren<QWidget*>();
    others.removeAll(bar);
    others << windows.calculator.get() << windows.example.get() << windows.help.get()
           << windows.about.get();
    for (const QWidget* widget : others) {
      // Widgets inside the bar inherit its direction and are passed over, but the menu is still
      // checked.
      if (bar->isAncestorOf(widget) && widget != help) continue;
      QVERIFY2(widget->layoutDirection() == Qt::LeftToRight, qPrintable(widget->objectName()));
    }
  }
};

WINDOW_TEST_MAIN(ReadingOrderTest)
#include "reading_order_test.moc"
