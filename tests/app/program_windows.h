#pragma once

// The program's four windows as start-up makes them in a Russian locale: the
// decimal comma, the secondary windows created hidden, all of them
// connected, and the calculator shown.

#include <QTest>
#include <memory>

#include "Project1.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit6.h"
#include "Unit7.h"
#include "core/decimal_text.h"

struct ProgramWindows {
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  std::unique_ptr<TForm6> form6;
  std::unique_ptr<TForm7> form7;

  // False when the calculator did not become the active window.
  [[nodiscard]] bool Open() {
    form1 = std::make_unique<TForm1>();
    form1->SetDecimalSeparator(u',');
    form2 = std::make_unique<TForm2>();
    form6 = std::make_unique<TForm6>();
    form7 = std::make_unique<TForm7>();
    ConnectWindows(*form1, *form2, *form6, *form7);
    form1->show();
    return QTest::qWaitForWindowActive(form1.get());
  }

  void Close() {
    form1.reset();
    form2.reset();
    form6.reset();
    form7.reset();
  }
};
