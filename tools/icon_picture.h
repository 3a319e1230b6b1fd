#pragma once

// The program's icon: a dark swing A-B-C rising to three short level bars,
// COP blue, OP green and XOP red, on a light rounded square.

#include <QImage>
#include <QString>

// The icon drawn for one size, each edge on the pixel grid, so the small
// sizes stay sharp; a transparent ARGB picture.
QImage DrawIcon(int size);

// The icon for an installed web app to cut into its own shape (a circle, a
// rounded square): the light ground fills the whole square, and the swing
// and the bars lie within the middle 70 %, inside the circle of 40 % of the
// size that every such shape keeps. Opaque.
QImage DrawMaskableIcon(int size);

// The same icon as SVG text.
QString IconSvg();
