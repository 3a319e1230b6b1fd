// draw-pictures <resources-dir>: draws the example chart, the two help
// pictures and the icon, and writes them into the folder. The same program
// always writes the same files, whatever the machine's display or locale.

#include <QDir>
#include <QFontInfo>
#include <QTranslator>
#include <array>
#include <cstdio>
#include <exception>

#include "chart_picture.h"
#include "core/decimal_text.h"
#include "help_pictures.h"
#include "icon_picture.h"
#include "picture_files.h"
#include "program_info.h"
#include "startup.h"
#include "swing_texts.h"

namespace {

// The exit code when this machine's fonts cannot draw the pictures.
constexpr int kStandInFaces = 77;

// The sizes that installers of web apps look for, beside the icon theme's.
constexpr std::array kWebAppIconSizes{192, 512};
constexpr int kMaskableIconSize = 512;

// The faces the committed pictures were drawn with, which Debian's
// fonts-dejavu-core and fonts-urw-base35 give the windows' families: with
// any other face the pictures would differ, so the tool draws none.
struct FaceNeeded {
  QString family;
  QString face;
};

// Each family the pictures use, with the face it must come out in, or an
// empty list when all do.
QStringList StandInFaces() {
  const std::array needed{
      FaceNeeded{kPictureFontFamily, kPictureFontFamily},
      FaceNeeded{QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")},
      FaceNeeded{QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003")},
  };
  QStringList standIns;
  for (const FaceNeeded& font : needed) {
    // Qt names a face that two foundries make with its foundry: "Z003 [urw]".
    const QString face = QFontInfo(QFont(font.family)).family();
    if (face != font.face && !face.startsWith(font.face + QStringLiteral(" ["))) {
      standIns << QStringLiteral("%1 comes out in %2, not %3").arg(font.family, face, font.face);
    }
  }
  return standIns;
}

// Each picture at scale 1, and at scale 2 beside it under Qt's "@2x" name
// for screens of a higher scale.
void WritePictures(const QDir& resources) {
  const QDir pictures(resources.filePath(QStringLiteral("pictures")));
  for (const int scale : {1, 2}) {
    const QString suffix = scale == 1 ? QStringLiteral(".jpg") : QStringLiteral("@2x.jpg");
    WriteJpeg(DrawExampleChart(scale), pictures.filePath(QStringLiteral("example_chart") + suffix));
    WriteJpeg(DrawHelpInput(scale), pictures.filePath(QStringLiteral("help_input") + suffix));
    WriteJpeg(DrawHelpResults(scale), pictures.filePath(QStringLiteral("help_results") + suffix));
  }
}

void WriteIcon(const QDir& resources) {
  const QDir icon(resources.filePath(QStringLiteral("icon")));
  WriteText(IconSvg(), icon.filePath(QStringLiteral("kasterby-levels.svg")));
  for (const int size : kIconSizes) {
    WritePng(DrawIcon(size), icon.filePath(QStringLiteral("kasterby-levels-%1.png").arg(size)));
  }
  for (const int size : kWindowIconSizes) {
    WriteRgba(DrawIcon(size), icon.filePath(QStringLiteral("kasterby-levels-%1.rgba").arg(size)));
  }
  for (const int size : kWebAppIconSizes) {
    WritePng(DrawIcon(size), icon.filePath(QStringLiteral("kasterby-levels-%1.png").arg(size)));
  }
  WritePng(DrawMaskableIcon(kMaskableIconSize),
           icon.filePath(QStringLiteral("kasterby-levels-maskable-%1.png").arg(kMaskableIconSize)));
}

}  // namespace

int main(int argc, char** argv) {
  // The help pictures are grabbed from the real window; off screen, no
  // display or window manager changes them.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ReportingApplication application(argc, argv);
  QTranslator qtTranslation;
  PrepareApplication(qtTranslation);

  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: draw-pictures <resources-dir>\n");
    return 2;
  }
  if (const QStringList standIns = StandInFaces(); !standIns.isEmpty()) {
    std::fprintf(stderr,
                 "draw-pictures: skipped: %s; the pictures are drawn with DejaVu Sans and Z003 "
                 "(Debian: fonts-dejavu-core, fonts-urw-base35)\n",
                 qPrintable(standIns.join(QStringLiteral("; "))));
    return kStandInFaces;
  }
  try {
    const QDir resources(arguments.at(1));
    WritePictures(resources);
    WriteIcon(resources);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "draw-pictures: %s\n", error.what());
    return 1;
  }
  return 0;
}
