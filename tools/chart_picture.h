#pragma once

// The example picture: a charting program's window with a weekly candlestick
// chart in which the example swing's targets were reached.

#include <QImage>

// 918 x 718 times `scale` device pixels, 918 x 718 at that device pixel
// ratio; the example window shows it from (8, 32), so the title bar is
// mostly out of sight and everything that matters lies within columns
// 8..904 and rows 32..680.
QImage DrawExampleChart(int scale);
