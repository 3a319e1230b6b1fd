#pragma once

// main() for a window test: the program's own application object, so that
// errors out of event handlers reach the error report as in the program.

#include <QTest>
#include <QTranslator>

#include "startup.h"

#define WINDOW_TEST_MAIN(TestClass)               \
  int main(int argc, char** argv) {               \
    ReportingApplication application(argc, argv); \
    QTranslator qtTranslation;                    \
    PrepareApplication(qtTranslation);            \
    TestClass test;                               \
    return QTest::qExec(&test, argc, argv);       \
  }
