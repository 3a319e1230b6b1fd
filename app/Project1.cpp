#include "Project1.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResource>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "QtText.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit6.h"
#include "Unit7.h"
#include "core/decimal_text.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return true;
  }
}

QString WithFullStop(QString message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

namespace {

// A message wider than the box can ever be (a whole pasted field, up to
// 32,767 characters with no blank) would be cut off by the box's label, or
// make the box taller than the screen. Such a message is shown in a
// read-only view in the label's place instead, wrapped anywhere and
// scrolled, so that all of it can be read and copied.
void ShowWideMessageScrolled(QMessageBox& box, const QString& message) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid) return;
  const QRect screen = box.screen()->availableGeometry();
  const QFontMetrics metrics(label->font());
  const int width = std::min(560, screen.width() / 2);
  if (metrics.horizontalAdvance(message) <= width) return;

  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
  auto* view = new QPlainTextEdit(message, &box);
  view->setObjectName(QStringLiteral("messageView"));
  view->setReadOnly(true);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setFont(label->font());
  const int lines =
      metrics.horizontalAdvance(message) / (width - 2 * metrics.averageCharWidth()) + 2;
  view->setFixedSize(width, std::min(lines * metrics.lineSpacing() + 2 * view->frameWidth() + 8,
                                     screen.height() / 2));
  label->hide();
  grid->addWidget(view, row, column, rows, columns);
}

}  // namespace

void ReportError(const QString& message) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  const auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());

  QMessageBox box(QMessageBox::Critical, application ? application->Title() : QString(),
                  WithFullStop(message), QMessageBox::Ok, active);
  // The message quotes whatever was pasted into a field: never let it be
  // read as markup.
  box.setTextFormat(Qt::PlainText);
  ShowWideMessageScrolled(box, box.text());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const core::ConversionError& error) {
    ReportError(FromCore(error.message()));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QString());
  }
}

char16_t DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  return point.isEmpty() ? u'.' : point.front().unicode();
}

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
  QIcon icon;
  for (const int size : kWindowIconSizes) {
    // Stored uncompressed, so this is the compiled-in data itself.
    const QByteArray pixels =
        QResource(QStringLiteral(":/icon/kasterby-levels-%1.rgba").arg(size)).uncompressedData();
    if (pixels.size() != qsizetype(size) * size * 4) continue;
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                       QImage::Format_RGBA8888_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

void PrepareApplication(TApplication& application, QTranslator& qtTranslation) {
  application.SetTitle(kApplicationTitle);
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  // Ties the windows to the installed desktop entry (its icon and name on
  // Wayland and in task managers).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  application.setWindowIcon(ApplicationIcon());
  InstallQtTranslation(qtTranslation);
  SubstituteMissingFonts();
}

void ConnectWindows(TForm1& form1, TForm2& form2, TForm6& form6, TForm7& form7) {
  form1.SetSecondaryWindows(&form2, &form6, &form7);
  form6.SetExampleWindow(&form2);
}

int RunProgram(int& argc, char** argv) {
  TApplication application(argc, argv);
  QTranslator qtTranslation;
  return RunGuarded([&] {
    PrepareApplication(application, qtTranslation);

    TForm1 form1;
    TForm2 form2;
    TForm6 form6;
    TForm7 form7;
    ConnectWindows(form1, form2, form6, form7);
    form1.show();
    return application.exec();
  });
}
