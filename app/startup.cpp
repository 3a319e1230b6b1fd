#include "startup.h"

#include <QFont>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QResource>
#include <QTranslator>

#include "about_window.h"
#include "calculator_window.h"
#include "example_window.h"
#include "help_window.h"
#include "program_info.h"

void SubstituteMissingFonts() {
  // "MS Sans Serif" needs nothing: fontconfig already answers a missing
  // family with the system's sans-serif face. A chancery script has no such
  // generic family, so its free stand-ins that carry Cyrillic are named here,
  // best first. Qt tries them only when the named face is missing.
  QFont::insertSubstitutions(QStringLiteral("Monotype Corsiva"),
                             {QStringLiteral("Z003"), QStringLiteral("TeX Gyre Chorus"),
                              QStringLiteral("URW Chancery L")});
}

void InstallQtTranslation(QTranslator& translator) {
  if (translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&translator);
  }
}

QIcon ApplicationIcon() {
  constexpr int kBytesPerPixel = 4;  // RGBA
  QIcon icon;
  for (const int size : kWindowIconSizes) {
    // Stored uncompressed, so this is the compiled-in data itself.
    const QByteArray pixels =
        QResource(QStringLiteral(":/icon/kasterby-levels-%1.rgba").arg(size)).uncompressedData();
    if (pixels.size() != qsizetype(size) * size * kBytesPerPixel) continue;
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size,
                       size * kBytesPerPixel, QImage::Format_RGBA8888_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

void PreferX11WhereReachable() {
  // Under Wayland a program may neither place its windows nor keep them out
  // of the task bar, and the secondary windows' fixed places and missing
  // task-bar entries are part of this program's look; through XWayland it
  // may do both.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) {
    return;
  }
  qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

namespace {
// The size of Qt's own default font.
constexpr int kQtDefaultPointSize = 9;
}  // namespace

void PrepareApplication(QTranslator& qtTranslation) {
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  // Ties the windows to the installed desktop entry (its icon and name on
  // Wayland and in task managers).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(ApplicationIcon());
  // The error box keeps Qt's own font and icons, not the desktop's.
  QApplication::setFont(QFont(QStringLiteral("Sans Serif"), kQtDefaultPointSize));
  QIcon::setThemeName(QStringLiteral("hicolor"));
  InstallQtTranslation(qtTranslation);
  SubstituteMissingFonts();
}

void ConnectWindows(CalculatorWindow& calculator, ExampleWindow& example, HelpWindow& help,
                    AboutWindow& about) {
  calculator.SetSecondaryWindows(&example, &help, &about);
  help.SetExampleWindow(&example);
}

int RunProgram(int& argc, char** argv) {
  PreferX11WhereReachable();
  ReportingApplication application(argc, argv);
  QTranslator qtTranslation;
  return RunGuarded([&] {
    PrepareApplication(qtTranslation);

    CalculatorWindow calculator;
    ExampleWindow example;
    HelpWindow help;
    AboutWindow about;
    ConnectWindows(calculator, example, help, about);
    calculator.show();
    return application.exec();
  });
}
