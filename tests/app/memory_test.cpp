// Long use must not make the program grow: many openings of the secondary
// windows and many failed calculations leave the resident memory flat, and
// LeakSanitizer (in the sanitizer build) finds nothing left at exit.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "captured_error_box.h"
#include "program_windows.h"
#include "window_test_main.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine, so only its leak check
// means anything there.
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif

constexpr int kRepeats = 1000;
constexpr long kAllowedGrowthKiB = 1024;

long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

}  // namespace

class MemoryTest : public QObject {
  Q_OBJECT

 private:
  ProgramWindows windows;
  std::unique_ptr<CalculatorWindow>& form = windows.calculator;

  template <typename T>
  T* Control(const char* name) {
    return ::Control<T>(form.get(), name);
  }

  // Runs the step a few times to let caches fill, then kRepeats times, and
  // fails if the resident memory grew by more than kAllowedGrowthKiB.
  template <typename Step>
  void ExpectFlat(Step step) {
    for (int i = 0; i < 20; ++i) step(i);
    const long before = ResidentKiB();
    QVERIFY(before > 0);
    for (int i = 0; i < kRepeats; ++i) {
      step(i);
      if (QTest::currentTestFailed()) return;
    }
    const long growth = ResidentKiB() - before;
    qInfo("resident memory %ld KiB before, %+ld KiB after %d repeats", before, growth, kRepeats);
    if (kResidentMemoryIsMeaningful) {
      QVERIFY2(growth <= kAllowedGrowthKiB, qPrintable(QString::number(growth)));
    }
  }

 private slots:
  void init() { QVERIFY(windows.Open()); }
  void cleanup() { windows.Close(); }

  void openingAndClosingTheWindowsKeepsMemoryFlat() {
    const struct {
      const char* action;
      QWidget* window;
    } opened[] = {{"exampleAction", windows.example.get()},
                  {"helpAction", windows.help.get()},
                  {"aboutAction", windows.about.get()}};
    ExpectFlat([&](int) {
      for (const auto& entry : opened) {
        Control<QAction>(entry.action)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(entry.window));
        entry.window->close();
        QVERIFY(!entry.window->isVisible());
      }
    });
  }

  void failedCalculationsKeepMemoryFlat() {
    // Both kinds of error, each through its own box.
    const QString fields[][3] = {{"12a", "0,184", "0,074"}, {"0,05", "1E39", "0,074"}};
    const QString messages[] = {"'12a' is not a valid floating point value.",
                                "Floating point overflow."};
    auto* button = Control<QPushButton>("calculateButton");
    ExpectFlat([&](int i) {
      const int kind = i % 2;
      Control<QLineEdit>("editA")->setText(fields[kind][0]);
      Control<QLineEdit>("editB")->setText(fields[kind][1]);
      Control<QLineEdit>("editC")->setText(fields[kind][2]);
      const SeenBox seen = CaptureErrorBox([&] { QTest::mouseClick(button, Qt::LeftButton); });
      QVERIFY(seen.shown);
      QCOMPARE(seen.text, messages[kind]);
    });
  }
};

WINDOW_TEST_MAIN(MemoryTest)
#include "memory_test.moc"
