#pragma once

// The help pictures: the real calculator window, grabbed off screen inside a
// simple drawn frame, with the step the help describes marked in green.

#include <QImage>

// 287 x 233 each, times `scale` device pixels at that device pixel ratio:
// the window's 279 x 218 at (4, 15), under a 15-px title bar and between
// 4-px borders, drawn by the window itself at that ratio.

// The swing typed in, the input group marked, a note asking for the points.
QImage DrawHelpInput(int scale);

// After the calculation, the results written out in full (before the
// program's three-decimal cut), the calculate button marked.
QImage DrawHelpResults(int scale);
