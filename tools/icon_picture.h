#pragma once

// The program's icon: a dark swing A-B-C rising to three short level bars,
// COP blue, OP green and XOP red, on a light rounded square.

#include <QImage>
#include <QString>

// The icon drawn for one size, each edge on the pixel grid, so the small
// sizes stay sharp; a transparent ARGB picture.
QImage DrawIcon(int size);

// The same icon as SVG text.
QString IconSvg();
