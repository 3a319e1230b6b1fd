#pragma once

// The program's four windows as start-up makes them in a Russian locale: the
// decimal comma, the secondary windows created hidden, all of them
// connected, and the calculator shown.

#include <QTest>
#include <memory>

#include "about_window.h"
#include "calculator_window.h"
#include "core/decimal_text.h"
#include "example_window.h"
#include "help_window.h"
#include "startup.h"

// The window's control of that name; a test cannot go on without it.
template <typename T = QWidget>
T* Control(const QObject* window, const char* name) {
  T* control = window->findChild<T*>(QString::fromLatin1(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

struct ProgramWindows {
  std::unique_ptr<CalculatorWindow> calculator;
  std::unique_ptr<ExampleWindow> example;
  std::unique_ptr<HelpWindow> help;
  std::unique_ptr<AboutWindow> about;

  // False when the calculator did not become the active window.
  [[nodiscard]] bool Open() {
    calculator = std::make_unique<CalculatorWindow>();
    calculator->SetDecimalSeparator(u',');
    example = std::make_unique<ExampleWindow>();
    help = std::make_unique<HelpWindow>();
    about = std::make_unique<AboutWindow>();
    ConnectWindows(*calculator, *example, *help, *about);
    calculator->show();
    return QTest::qWaitForWindowActive(calculator.get());
  }

  void Close() {
    calculator.reset();
    example.reset();
    help.reset();
    about.reset();
  }
};
