// Times a large paste into field A of the calculator and the error box a
// click then brings, against a floor: a bare QLineEdit (no length limit) and
// a bare QMessageBox of Qt's own with the same message. One run is one
// program and one size, so that the peak memory is that run's:
//   paste-bench calculator|floor MEGACHARACTERS [--no-box]
//   paste-bench calculator|floor --commits
// The clipboard is the program's own (Qt reads it without the X server), so
// the figures are the widgets' and the calculation's, not the transfer's.
// Prints one line: the mode, the size, the seconds to paste (until the
// field is drawn again), to type one more key after it, from the click to
// the box drawn, each elapsed and (in brackets) of processor time (-1 with --no-box: Qt's own box
// lays the whole message out as one label, which takes 40 s for a million characters), and the peak
// resident memory in MiB. With --commits: the seconds an input method's
// commit of 2,000, 20,000 and 60,000 digits takes, until the field is drawn.
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "calculator_window.h"
#include "number_field.h"
#include "startup.h"

namespace {

constexpr qsizetype kCharactersPerMega = 1'000'000;

double PeakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// Until nothing is left to do: the field has been drawn again.
void Settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

// The process's processor time in seconds, all threads: on a loaded machine
// the elapsed time mostly measures the others.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Elapsed and processor seconds of one step.
struct Span {
  double elapsed = -1;
  double processor = -1;
};

class Stopwatch {
 public:
  Stopwatch() : processor_(ProcessorSeconds()) { clock_.start(); }
  Span span() const {
    return {double(clock_.nsecsElapsed()) / 1e9, ProcessorSeconds() - processor_};
  }

 private:
  QElapsedTimer clock_;
  double processor_;
};

Span Seconds(const std::function<void()>& work) {
  const Stopwatch stopwatch;
  work();
  Settle();
  return stopwatch.span();
}

// A pasted field the calculation refuses: digits, then a letter.
QString PastedText(qsizetype characters) {
  QString text(characters, u'0');
  for (qsizetype i = 0; i < characters; ++i) text[i] = QChar(char16_t(u'0' + i % 10));
  text[characters - 1] = u'a';
  return text;
}

// Seconds from now until the first dialog the click opens has been drawn;
// the dialog is then closed.
class BoxClock : public QObject {
 public:
  BoxClock() { qApp->installEventFilter(this); }
  Span seconds() const { return seconds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!seen_ && event->type() == QEvent::Paint && widget &&
        qobject_cast<QDialog*>(widget->window())) {
      seen_ = true;
      auto* box = qobject_cast<QDialog*>(widget->window());
      // Runs once the whole box has been painted.
      QTimer::singleShot(0, box, [this, box] {
        seconds_ = stopwatch_.span();
        box->done(0);
      });
    }
    return false;
  }

 private:
  Stopwatch stopwatch_;
  bool seen_ = false;
  Span seconds_;
};

struct Figures {
  Span paste;
  Span nextKey;
  Span box;
};

Figures Measure(QLineEdit* field, QPushButton* button, const QString& pasted, bool box) {
  QApplication::clipboard()->setText(pasted);
  field->setFocus();
  Settle();
  Figures figures;
  figures.paste = Seconds([field] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(field, &press);
  });
  if (field->text().size() != pasted.size()) {
    std::fprintf(stderr, "paste-bench: the field holds %lld characters, not %lld\n",
                 static_cast<long long>(field->text().size()),
                 static_cast<long long>(pasted.size()));
    std::exit(1);
  }
  figures.nextKey = Seconds([field] { QTest::keyClick(field, Qt::Key_5); });
  field->backspace();
  Settle();
  if (box) {
    BoxClock clock;
    QTest::mouseClick(button, Qt::LeftButton);
    figures.box = clock.seconds();
  }
  return figures;
}

// An input method's commit of `characters` digits into the empty field.
Span CommitSeconds(QLineEdit* field, qsizetype characters) {
  field->clear();
  field->setFocus();
  Settle();
  QString digits(characters, u'0');
  for (qsizetype i = 0; i < characters; ++i) digits[i] = QChar(char16_t(u'1' + i % 9));
  const Span seconds = Seconds([field, &digits] {
    QInputMethodEvent commit;
    commit.setCommitString(digits);
    QApplication::sendEvent(field, &commit);
  });
  if (field->text() != digits) {
    std::fputs("paste-bench: the field does not hold the committed text\n", stderr);
    std::exit(1);
  }
  return seconds;
}

using Job = std::function<void(QLineEdit* field, QPushButton* button)>;

// Qt's own parts only: the field, a button, and the box with the message the
// calculator would show.
void WithFloor(const Job& job) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  field->setMaxLength(std::numeric_limits<int>::max());
  auto* button = new QPushButton(QStringLiteral("Посчитать"), &window);
  layout->addWidget(field);
  layout->addWidget(button);
  QObject::connect(button, &QPushButton::clicked, &window, [&window, field] {
    QMessageBox::critical(
        &window, QStringLiteral("Расчет уровней Кастерби"),
        u'\'' + field->text() + QStringLiteral("' is not a valid floating point value."));
  });
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::exit(1);
  job(field, button);
}

void WithCalculator(const Job& job) {
  QTranslator qtTranslation;
  PrepareApplication(qtTranslation);
  CalculatorWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::exit(1);
  for (const char* name : {"editB", "editC"}) {
    window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("1"));
  }
  job(window.findChild<NumberField*>(QStringLiteral("editA")),
      window.findChild<QPushButton*>(QStringLiteral("calculateButton")));
}

}  // namespace

int main(int argc, char** argv) {
  const bool known =
      argc >= 3 && (std::strcmp(argv[1], "calculator") == 0 || std::strcmp(argv[1], "floor") == 0);
  const bool commits = known && argc == 3 && std::strcmp(argv[2], "--commits") == 0;
  const bool box = argc == 3;
  const qsizetype megas = known && !commits ? std::atoll(argv[2]) : 0;
  if (!known || (!commits && megas < 1) || (argc == 4 && std::strcmp(argv[3], "--no-box") != 0) ||
      argc > 4) {
    std::fputs(
        "usage: paste-bench calculator|floor MEGACHARACTERS [--no-box]\n"
        "       paste-bench calculator|floor --commits\n",
        stderr);
    return 2;
  }
  const auto inWindow = std::strcmp(argv[1], "floor") == 0 ? WithFloor : WithCalculator;
  int qtArgc = 1;
  ReportingApplication application(qtArgc, argv);
  if (commits) {
    inWindow([&](QLineEdit* field, QPushButton*) {
      for (const qsizetype characters : {2'000, 20'000, 60'000}) {
        const Span span = CommitSeconds(field, characters);
        std::printf("%-10s commit of %6lld characters %8.3f s (processor %8.3f s)\n", argv[1],
                    static_cast<long long>(characters), span.elapsed, span.processor);
      }
    });
    return 0;
  }
  const QString pasted = PastedText(megas * kCharactersPerMega);
  const double before = PeakMebibytes();
  Figures figures;
  inWindow([&](QLineEdit* field, QPushButton* button) {
    figures = Measure(field, button, pasted, box);
  });
  std::printf(
      "%-10s %4lld M  paste %8.3f s (%7.3f)  next key %8.3f s (%7.3f)  "
      "click to box %8.3f s (%7.3f)  peak %7.1f MiB (%6.1f before)\n",
      argv[1], static_cast<long long>(megas), figures.paste.elapsed, figures.paste.processor,
      figures.nextKey.elapsed, figures.nextKey.processor, figures.box.elapsed,
      figures.box.processor, PeakMebibytes(), before);
  return 0;
}
