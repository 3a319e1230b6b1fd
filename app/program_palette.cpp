/*
 * Builds a fixed light palette, compares other palettes with it and fills the gaps in a window's
 * own. The colours are written down once, in ProgramPalette; the check and the window fix both
 * call it afresh, so a colour changed there reaches both, and no state is kept between calls.
 */
#include "program_palette.h"

#include <QWidget>

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

}  // namespace

QPalette ProgramPalette() {
  const QColor face(239, 239, 239);
  const QColor disabledText(190, 190, 190);
  QColor placeholder(Qt::black);
  placeholder.setAlpha(128);

  // Starts with no role marked as set. Each setColor marks its role in that group, and FixPalette
  // relies on these marks.
  QPalette palette;
  for (const QPalette::ColorGroup group : kGroups) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::Button, face);
    palette.setColor(group, QPalette::Light, Qt::white);
    palette.setColor(group, QPalette::Midlight, QColor(202, 202, 202));
    palette.setColor(group, QPalette::Dark, QColor(159, 159, 159));
    palette.setColor(group, QPalette::Mid, QColor(184, 184, 184));
    palette.setColor(group, QPalette::Text, Qt::black);
    palette.setColor(group, QPalette::BrightText, Qt::white);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::Window, face);
    palette.setColor(group, QPalette::Shadow, QColor(118, 118, 118));
    palette.setColor(group, QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
    palette.setColor(group, QPalette::Link, Qt::blue);
    palette.setColor(group, QPalette::LinkVisited, Qt::magenta);
    palette.setColor(group, QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(group, QPalette::NoRole, Qt::black);
    palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(group, QPalette::ToolTipText, Qt::black);
    palette.setColor(group, QPalette::PlaceholderText, placeholder);
  }
  // Must follow the loop above, which gives all three groups the same colours: disabled Text is
  // black until this turns it to grey 190.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Dark}) {
    palette.setColor(QPalette::Disabled, role, disabledText);
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, face);
  palette.setColor(QPalette::Disabled, QPalette::Shadow, QColor(177, 177, 177));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
  return palette;
}

bool HasProgramColours(const QPalette& palette) {
  const QPalette program = ProgramPalette();
  for (const QPalette::ColorGroup group : kGroups) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto colourRole = static_cast<QPalette::ColorRole>(role);
      // rgba() includes the alpha, so the half-transparent black placeholder (alpha 128) differs
      // from opaque black; rgb() would take them as equal.
      if (palette.color(group, colourRole).rgba() != program.color(group, colourRole).rgba()) {
        return false;
      }
    }
  }
  return true;
}

// Call it once the form has set its colours: a later setPalette on the window would replace this
// result.
void FixPalette(QWidget* window) {
  // The form's roles are the ones set in the window's palette; every other
  // role is copied in, which marks it set as well.
  QPalette fixed = window->palette().resolve(ProgramPalette());
  // setPalette fills unmarked roles from the inherited palette, so without the full mask those
  // could still follow the application's.
  fixed.setResolveMask(ProgramPalette().resolveMask());
  window->setPalette(fixed);
}
