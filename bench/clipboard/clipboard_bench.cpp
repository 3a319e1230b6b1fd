// Times a paste into the calculator's field A while the clipboard's owner
// never answers (run.sh starts one): Shift+Insert as the field handles it,
// and, to show where the time goes, each of the clipboard calls a paste can
// make on its own. Prints one line per measurement, in seconds, and whether
// the field kept its text and selection.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTranslator>
#include <cstdio>
#include <functional>

#include "calculator_window.h"
#include "number_field.h"
#include "startup.h"

namespace {

double Seconds(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return double(clock.nsecsElapsed()) / 1e9;
}

void Report(const char* what, double seconds) {
  std::printf("%-58s %6.2f s\n", what, seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ReportingApplication application(argc, argv);
  QTranslator qtTranslation;
  PrepareApplication(qtTranslation);
  CalculatorWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fputs("clipboard-bench: the calculator window was never shown\n", stderr);
    return 1;
  }
  auto* field = window.findChild<NumberField*>(QStringLiteral("editA"));
  field->setFocus();
  field->setText(QStringLiteral("0,05"));
  field->selectAll();

  Report("Shift+Insert in field A (the field's paste)", Seconds([field] {
           QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
           QApplication::sendEvent(field, &press);
         }));
  const bool kept =
      field->text() == QStringLiteral("0,05") && field->selectedText() == field->text();
  std::printf("field A after it: \"%s\", selection %s\n", qPrintable(field->text()),
              kept ? "kept" : "lost");

  QClipboard* clipboard = QApplication::clipboard();
  Report("QClipboard::text() (the paste before)", Seconds([clipboard] { clipboard->text(); }));
  Report("QClipboard::mimeData()->formats()",
         Seconds([clipboard] { clipboard->mimeData()->formats(); }));
  Report("QClipboard::mimeData()->hasText()",
         Seconds([clipboard] { clipboard->mimeData()->hasText(); }));
  Report("QClipboard::mimeData()->text()", Seconds([clipboard] { clipboard->mimeData()->text(); }));
  return kept ? 0 : 1;
}
