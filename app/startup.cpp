#include "startup.h"

#include <QFont>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QResource>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>

#include "about_window.h"
#include "accessible_interfaces.h"
#include "calculator_window.h"
#include "close_key.h"
#include "display_probe.h"
#include "example_window.h"
#include "help_window.h"
#include "program_info.h"
#include "window_style.h"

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

namespace {

// The size of Qt's own default font.
constexpr int kQtDefaultPointSize = 9;

}  // namespace

QByteArray AnsweringPlatforms(bool x11, bool wayland) {
  QByteArrayList platforms;
  if (x11) platforms << "xcb";
  if (wayland) platforms << "wayland";
  return platforms.join(';');
}

bool ChooseAnsweringPlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  const QByteArray platforms = AnsweringPlatforms(X11Answers(), WaylandAnswers());
  if (platforms.isEmpty()) return false;
  qputenv("QT_QPA_PLATFORM", platforms);
  return true;
}

void PrepareApplication(QTranslator& qtTranslation) {
  // Only the menu bar follows a right-to-left locale (the calculator window
  // sees to it); Qt would otherwise mirror every window after the
  // translation of a right-to-left language.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  QApplication::setStyle(new WindowStyle(QStyleFactory::create(QApplication::style()->name())));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  // Ties the windows to the installed desktop entry (its icon and name on
  // Wayland and in task managers).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(ApplicationIcon());
  // The error box keeps Qt's own font and icons, not the desktop's.
  QApplication::setFont(QFont(QStringLiteral("Sans Serif"), kQtDefaultPointSize));
  QIcon::setThemeName(QStringLiteral("hicolor"));
  InstallQtTranslation(qtTranslation);
  InstallAccessibleInterfaces();
  SubstituteMissingFonts();
  qApp->installEventFilter(new CloseKey(qApp));
}

void ConnectWindows(CalculatorWindow& calculator, ExampleWindow& example, HelpWindow& help,
                    AboutWindow& about) {
  calculator.SetSecondaryWindows(&example, &help, &about);
  help.SetExampleWindow(&example);
}

int RunProgram(int argc, char** argv) {
  if (!ChooseAnsweringPlatform()) {
    std::fputs(kNoDisplayMessage, stderr);
    return 1;
  }
  // The command line is nobody's to read, not even Qt's (-style, -reverse,
  // -qwindowtitle and the like would act): Qt gets the program's name alone.
  char fallbackName[] = "kasterby-levels";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
  ReportingApplication application(qtArgc, qtArgv);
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
