/*
 * Draws the calculator, the other three windows and the error box under Qt's default palette and
 * again under a foreign scheme, then requires both sets of images to match. The windows are opened
 * and filled in once and stay open through all the rows, so a grab has to leave them as it found
 * them. The palette belongs to the whole application, so it is put back after each row.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "captured_error_box.h"
#include "program_windows.h"
#include "window_test_main.h"

namespace {

// A desktop's dark scheme as a platform theme hands it to the application:
// every role of every group set.
QPalette DarkScheme(const QColor& window, const QColor& text, const QColor& base) {
  QPalette dark;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      dark.setColor(group, QPalette::ColorRole(role), window);
    }
    // The order matters: the first loop gives every role the window colour, and these later calls
    // overwrite some of them. A role not listed below keeps the window colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::HighlightedText, QPalette::BrightText, QPalette::PlaceholderText}) {
      dark.setColor(group, role, text);
    }
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase, QPalette::Dark,
          QPalette::Shadow}) {
      dark.setColor(group, role, base);
    }
    // A window of 50, 50, 50 gives 75, 75, 75 here, while white stays white.
    dark.setColor(group, QPalette::Light, window.lighter(150));
    dark.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
  }
  return dark;
}

QImage Grab(QWidget* window) {
  // One fixed format without alpha, so that comparing two grabs compares their colours alone.
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The four windows and the error box, as drawn.
struct Looks {
  QImage calculator, example, help, about, errorBox;
};

}  // namespace

class ColourSchemeTest : public QObject {
  Q_OBJECT

 private:
  ProgramWindows windows;

  // Grabs the error box the calculation reports, then every window with
  // the second field's text selected.
  Looks GrabAll() {
    QWidget* calculator = windows.calculator.get();
    auto* editC = Control<QLineEdit>(calculator, "editC");
    const QString c = editC->text();
    // The trailing letter makes the text no number, which is what brings up the error box on the
    // click.
    editC->setText(QStringLiteral("0,07a"));
    const SeenBox box = CaptureErrorBox(
        [calculator] {
          QTest::mouseClick(Control<QPushButton>(calculator, "calculateButton"), Qt::LeftButton);
        },
        true);
    // Back to the text found on entry, so that the calculator is drawn with it and the next call
    // starts from the same state.
    editC->setText(c);

    auto* editB = Control<QLineEdit>(calculator, "editB");
    editB->setFocus();
    editB->selectAll();
    Looks looks;
    looks.errorBox = box.picture;
    looks.calculator = Grab(calculator);
    looks.example = Grab(windows.example.get());
    looks.help = Grab(windows.help.get());
    looks.about = Grab(windows.about.get());
    return looks;
  }

 private slots:
  void initTestCase() {
    QVERIFY(windows.Open());
    // Texts typed and calculated, one of them selected, with every other
    // window open: each kind of text and field is on show.
    QWidget* calculator = windows.calculator.get();
    const char* fields[] = {"editA", "editB", "editC"};
    const char* values[] = {"0,05", "0,184", "0,074"};
    for (int i = 0; i < 3; ++i) {
      QTest::keyClicks(Control<QLineEdit>(calculator, fields[i]), QString::fromLatin1(values[i]));
    }
    QTest::mouseClick(Control<QPushButton>(calculator, "calculateButton"), Qt::LeftButton);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (SecondaryWindow* window : {static_cast<SecondaryWindow*>(windows.example.get()),
                                    static_cast<SecondaryWindow*>(windows.help.get()),
                                    static_cast<SecondaryWindow*>(windows.about.get())}) {
      window->ShowFrom(calculator);
      QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The windows just shown may have become active, and an inactive window can draw its selection
    // in other colours.
    windows.calculator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(calculator));
  }
  void cleanupTestCase() {
    QApplication::setPalette(QPalette());
    windows.Close();
  }

  void windowsLookTheSameUnderAnyScheme_data() {
    QTest::addColumn<QPalette>("scheme");
    QTest::newRow("GNOME's dark Adwaita")
        << DarkScheme(QColor(50, 50, 50), QColor(240, 240, 240), QColor(36, 36, 36));
    QTest::newRow("KDE's Breeze Dark")
        << DarkScheme(QColor(49, 54, 59), QColor(239, 240, 241), QColor(35, 38, 41));
    // Window and base are both white, so text that took its colour from this scheme would turn
    // pale grey on white.
    QTest::newRow("light text on white") << DarkScheme(Qt::white, QColor(237, 237, 237), Qt::white);
  }
  void windowsLookTheSameUnderAnyScheme() {
    QFETCH(QPalette, scheme);
    // Qt's own scheme, with no role of the application's set.
    QApplication::setPalette(QPalette());
    const Looks plain = GrabAll();
    QApplication::setPalette(scheme);
    const Looks dark = GrabAll();
    // Reset before the checks, since a failing one returns from the function at once.
    QApplication::setPalette(QPalette());

    // Two null images compare equal, so without this check the last comparison would pass with no
    // box drawn at all.
    QVERIFY(!plain.errorBox.isNull());
    QCOMPARE(dark.calculator, plain.calculator);
    QCOMPARE(dark.example, plain.example);
    QCOMPARE(dark.help, plain.help);
    QCOMPARE(dark.about, plain.about);
    QCOMPARE(dark.errorBox, plain.errorBox);
  }
};

WINDOW_TEST_MAIN(ColourSchemeTest)
#include "colour_scheme_test.moc"
