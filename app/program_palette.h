#pragma once

// The program's colours for every palette role. Its windows are drawn in
// fixed greys with black text and white fields; a role left to the desktop
// would take the desktop's scheme (light texts on the fixed grey under a
// dark one), so none is left to it.

#include <QPalette>

class QWidget;

// Qt's own light scheme, the one the windows are drawn for, with every role
// of every colour group set.
QPalette ProgramPalette();

// Whether every role of every group has the program's colour.
bool HasProgramColours(const QPalette& palette);

// Gives the window, and so its children, every role its form leaves open
// from ProgramPalette; the form's own colours stay. Whatever palette the
// application gets later, the window keeps these.
void FixPalette(QWidget* window);
