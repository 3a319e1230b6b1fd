// draw-pictures <resources-dir>: draws the icon and writes it into the
// folder. The same program
// always writes the same files, whatever the machine's display or locale.

#include <QDir>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "Project1.h"
#include "core/decimal_text.h"
#include "icon_picture.h"
#include "picture_files.h"
#include "swing_texts.h"

namespace {

void WriteIcon(const QDir& resources) {
  const QDir icon(resources.filePath(QStringLiteral("icon")));
  WriteText(IconSvg(), icon.filePath(QStringLiteral("kasterby-levels.svg")));
  for (const int size : kIconSizes) {
    WritePng(DrawIcon(size), icon.filePath(QStringLiteral("kasterby-levels-%1.png").arg(size)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Off screen, no display or window manager changes what is drawn.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  QTranslator qtTranslation;
  PrepareApplication(application, qtTranslation);
  core::SetDecimalSeparator(kPictureSeparator);

  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: draw-pictures <resources-dir>\n");
    return 2;
  }
  try {
    const QDir resources(arguments.at(1));
    WriteIcon(resources);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "draw-pictures: %s\n", error.what());
    return 1;
  }
  return 0;
}
