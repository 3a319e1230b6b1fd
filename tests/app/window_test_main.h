#pragma once

// main() for a window test: the program's own application object, so that
// errors out of event handlers reach the error report as in the program.

#include <QTest>
#include <QTranslator>

#include "Project1.h"

#define WINDOW_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                 \
    TApplication application(argc, argv);           \
    QTranslator qtTranslation;                      \
    PrepareApplication(application, qtTranslation); \
    TestClass test;                                 \
    return QTest::qExec(&test, argc, argv);         \
  }
