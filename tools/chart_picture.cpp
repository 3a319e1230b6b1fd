#include "chart_picture.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "qt_text.h"
#include "swing_texts.h"

namespace {

// The window, from the top: title bar, toolbar, plot with the price axis on
// its right, date axis, status bar.
constexpr QSize kPictureSize(918, 718);
constexpr int kTitleBarHeight = 28;
constexpr QRect kToolbar(0, kTitleBarHeight, kPictureSize.width(), 26);
constexpr QRect kPlot(10, 56, 846, 590);
constexpr int kStatusBarTop = 678;

// The price scale of the plot, bottom to top, and its grid.
constexpr double kLowestPrice = 0.0;
constexpr double kHighestPrice = 0.48;
constexpr double kPriceGridStep = 0.05;
constexpr int kPriceGridLines = 9;  // 0,050 to 0,450
constexpr int kPriceDecimals = 3;

// One candle a week, 120 weeks from the first Monday of 2019.
constexpr int kWeeks = 120;
constexpr int kCandlePitch = 7;
constexpr int kBodyWidth = 5;
constexpr int kFirstCandleX = kPlot.left() + 6;
const QDate kFirstWeek(2019, 1, 7);
constexpr int kDaysInWeek = 7;
constexpr int kMonthsInQuarter = 3;

// The weeks of the swing's points, of the top of the rise after C and of the
// low of the pullback after that top.
constexpr int kWeekA = 41;
constexpr int kWeekB = 53;
constexpr int kWeekC = 61;
constexpr int kWeekTop = 86;
constexpr int kWeekNextC = 97;

// The price history is a random walk tied to its turning points; the seed
// fixes it for good.
constexpr std::uint32_t kHistorySeed = 20190107;
constexpr double kWeeklyVolatility = 0.05;  // of the log price
constexpr double kWickVolatility = 0.022;
constexpr double kTurnBounce = 0.035;  // a turning week closes at least this far off its extreme
constexpr double kTurnMargin = 0.012;  // other weeks keep this far inside the turning prices

// Colours.
const QColor kWindowColour(0xf0, 0xf0, 0xf0);
const QColor kPanelLineColour(0xc4, 0xc4, 0xc4);
const QColor kTitleTopColour(0x3e, 0x5c, 0x86);
const QColor kTitleBottomColour(0x2c, 0x46, 0x6b);
const QColor kGridColour(0xe8, 0xe8, 0xe8);
const QColor kAxisTextColour(0x33, 0x33, 0x33);
const QColor kCandleColour(0x22, 0x22, 0x22);
const QColor kSwingColour(0x55, 0x55, 0x55);
const QColor kWindowEdgeColour(0x55, 0x55, 0x55);
const QColor kNoteColour(0x80, 0x80, 0x80);
const QColor kLabelFill(255, 255, 255, 235);
const QColor kCaptionFill(0xff, 0xfa, 0xe6);
const QColor kWindowButtonColour(0xd8, 0xe0, 0xea);
const QColor kToolFill(0xfa, 0xfa, 0xfa);
const QColor kPressedToolFill(0xd4, 0xdc, 0xe8);
const QColor kToolbarColour(0xe8, 0xe8, 0xe8);

// Text sizes in pixels: axes and toolbar, labels on the chart, the caption.
constexpr int kSmallText = 12;
constexpr int kLabelText = 13;
constexpr int kCaptionText = 14;

constexpr int kBoxPadding = 3;
constexpr int kLabelGap = 6;  // between a marked point and its label

struct Candle {
  double open, high, low, close;
};

struct Turn {
  int week;
  double price;
  bool low;
};

// Where the history turns, lows and highs alternating: a rise to about 0,46,
// a crash to about 0,02 and a rebound, a decline to A, the swing A-B-C, the rise through the three
// targets to a top, the pullback to the next C, and a new rise.
std::vector<Turn> TurningPoints() {
  const SwingPrices swing = PricesOf(kExampleSwing);
  const SwingPrices next = PricesOf(kNextSwing);
  return {{0, 0.352, true},           {7, 0.458, false},        {15, 0.296, true},
          {20, 0.342, false},         {29, 0.021, true},        {34, 0.118, false},
          {kWeekA, swing.a, true},    {kWeekB, swing.b, false}, {kWeekC, swing.c, true},
          {72, 0.236, false},         {76, 0.198, true},        {kWeekTop, next.b, false},
          {kWeekNextC, next.c, true}, {106, 0.262, false},      {110, 0.232, true},
          {kWeeks - 1, 0.283, false}};
}

// Uniform and normal numbers from the standard engine alone, so that the
// history does not depend on the library's distributions.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}

  // In (0, 1).
  double Uniform() {
    constexpr double kEngineRange = 4294967296.0;
    return (static_cast<double>(engine_()) + 0.5) / kEngineRange;
  }

  // Box-Muller.
  double Normal() {
    const double radius = std::sqrt(-2.0 * std::log(Uniform()));
    return radius * std::cos(2.0 * std::numbers::pi * Uniform());
  }

 private:
  std::mt19937 engine_;
};

// The log price of every week: straight between turning points, plus a
// random walk that starts and ends at zero on each stretch and is damped
// towards both ends, so that a move leaves and reaches its turning points
// with the trend.
std::vector<double> LogPath(const std::vector<Turn>& turns, Noise& noise) {
  std::vector<double> path(kWeeks);
  for (std::size_t j = 0; j + 1 < turns.size(); ++j) {
    const Turn& from = turns[j];
    const Turn& to = turns[j + 1];
    const int steps = to.week - from.week;
    std::vector<double> walk(steps + 1, 0.0);
    for (int k = 1; k <= steps; ++k) walk[k] = walk[k - 1] + kWeeklyVolatility * noise.Normal();
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      const double damping = std::sin(std::numbers::pi * t);
      path[from.week + k] = std::lerp(std::log(from.price), std::log(to.price), t) +
                            damping * (walk[k] - t * walk[steps]);
    }
  }
  return path;
}

// The turning prices on either side of a week, leaving out one at the week
// itself.
struct Range {
  double low, high;
};

Range RangeAround(const std::vector<Turn>& turns, int week) {
  const auto atOrAfter = std::find_if(turns.begin(), turns.end(),
                                      [week](const Turn& turn) { return turn.week >= week; });
  const auto after =
      std::find_if(atOrAfter, turns.end(), [week](const Turn& turn) { return turn.week > week; });
  std::vector<double> prices;
  if (atOrAfter != turns.begin()) prices.push_back(std::prev(atOrAfter)->price);
  if (after != turns.end()) prices.push_back(after->price);
  const auto [low, high] = std::minmax_element(prices.begin(), prices.end());
  return {*low, *high};
}

const Turn* TurnAt(const std::vector<Turn>& turns, int week) {
  const auto turn =
      std::find_if(turns.begin(), turns.end(), [week](const Turn& t) { return t.week == week; });
  return turn == turns.end() ? nullptr : &*turn;
}

// A turning week reaches its price exactly and closes back off it.
Candle TurningCandle(const Turn& turn, double open, const Range& range, Noise& noise) {
  const double bounce = std::exp(kTurnBounce * (1.0 + noise.Uniform()));
  const double wick = std::exp(std::abs(noise.Normal()) * kWickVolatility);
  if (turn.low) {
    const double close = turn.price * bounce;
    const double high = std::min(std::max(open, close) * wick, range.low * (1.0 - kTurnMargin));
    return {open, std::max({high, open, close}), turn.price, close};
  }
  const double close = turn.price / bounce;
  const double low = std::max(std::min(open, close) / wick, range.high * (1.0 + kTurnMargin));
  return {open, turn.price, std::min({low, open, close}), close};
}

// Mirrors a log price that overshoots a bound back inside, so that the walk
// turns before a turning price instead of running flat along it.
double FoldInside(double price, double floor, double ceiling) {
  const double low = std::log(floor);
  const double high = std::log(ceiling);
  double folded = std::log(price);
  while (folded < low || folded > high) {
    folded = folded < low ? 2 * low - folded : 2 * high - folded;
  }
  return std::exp(folded);
}

// Any other week stays strictly inside the turning prices around it.
Candle PlainCandle(double open, double close, const Range& range, Noise& noise) {
  const double floor = range.low * (1.0 + kTurnMargin);
  const double ceiling = range.high * (1.0 - kTurnMargin);
  close = FoldInside(close, floor, ceiling);
  const double high = std::exp(std::abs(noise.Normal()) * kWickVolatility) * std::max(open, close);
  const double low = std::min(open, close) / std::exp(std::abs(noise.Normal()) * kWickVolatility);
  return {open, std::clamp(high, std::max(open, close), ceiling),
          std::clamp(low, floor, std::min(open, close)), close};
}

std::vector<Candle> PriceHistory() {
  const std::vector<Turn> turns = TurningPoints();
  Noise noise(kHistorySeed);
  const std::vector<double> path = LogPath(turns, noise);
  std::vector<Candle> candles;
  for (int week = 0; week < kWeeks; ++week) {
    const Range range = RangeAround(turns, week);
    const double open = week == 0 ? std::exp(path[0] + kTurnBounce) : candles.back().close;
    const Turn* turn = TurnAt(turns, week);
    candles.push_back(turn ? TurningCandle(*turn, open, range, noise)
                           : PlainCandle(open, std::exp(path[week]), range, noise));
  }
  return candles;
}

// Positions.

int CandleX(int week) { return kFirstCandleX + week * kCandlePitch; }

int PriceY(double price) {
  const double share = (price - kLowestPrice) / (kHighestPrice - kLowestPrice);
  return kPlot.bottom() - static_cast<int>(std::lround(share * (kPlot.height() - 1)));
}

QDate WeekDate(int week) { return kFirstWeek.addDays(static_cast<qint64>(week) * kDaysInWeek); }

// Texts.

QString PriceText(double price) {
  return QString::number(price, 'f', kPriceDecimals).replace(u'.', QChar(kPictureSeparator));
}

QSize BoxSize(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(text) + 2 * kBoxPadding, metrics.height() + kBoxPadding};
}

// A text in a light box with a thin border.
void DrawBoxedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                   const QColor& colour) {
  painter.setPen(kPanelLineColour);
  painter.setBrush(kLabelFill);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, text);
}

QRect CentredAbove(QPoint point, QSize size) {
  return {point.x() - size.width() / 2, point.y() - kLabelGap - size.height(), size.width(),
          size.height()};
}

QRect CentredBelow(QPoint point, QSize size) {
  return {point.x() - size.width() / 2, point.y() + kLabelGap, size.width(), size.height()};
}

// The window around the chart.

enum class WindowButton { kMinimize, kMaximize, kClose };

void DrawWindowButton(QPainter& painter, const QRect& box, WindowButton button) {
  constexpr QMargins kGlyphInset(8, 5, 9, 6);
  painter.setPen(kWindowButtonColour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const QRect glyph = box.marginsRemoved(kGlyphInset);
  switch (button) {
    case WindowButton::kMinimize:
      painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
      break;
    case WindowButton::kMaximize:
      painter.drawRect(glyph);
      break;
    case WindowButton::kClose:
      painter.drawLine(glyph.topLeft(), glyph.bottomRight());
      painter.drawLine(glyph.bottomLeft(), glyph.topRight());
      break;
  }
}

// Mostly out of sight in the example window.
void DrawTitleBar(QPainter& painter) {
  constexpr QSize kButtonSize(28, 20);
  constexpr int kButtonGap = 2;
  constexpr int kRightMargin = 8;
  constexpr int kCaptionLeft = 12;
  QLinearGradient shade(0, 0, 0, kTitleBarHeight);
  shade.setColorAt(0, kTitleTopColour);
  shade.setColorAt(1, kTitleBottomColour);
  painter.fillRect(QRect(0, 0, kPictureSize.width(), kTitleBarHeight), shade);
  painter.setFont(PictureFont(kLabelText, true));
  painter.setPen(Qt::white);
  painter.drawText(QRect(kCaptionLeft, 0, kPictureSize.width(), kTitleBarHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("График — недельный"));
  const std::array buttons{WindowButton::kMinimize, WindowButton::kMaximize, WindowButton::kClose};
  QRect box(QPoint(kPictureSize.width() - kRightMargin -
                       static_cast<int>(buttons.size()) * (kButtonSize.width() + kButtonGap),
                   (kTitleBarHeight - kButtonSize.height()) / 2),
            kButtonSize);
  for (const WindowButton button : buttons) {
    DrawWindowButton(painter, box, button);
    box.translate(kButtonSize.width() + kButtonGap, 0);
  }
}

void DrawToolButton(QPainter& painter, const QRect& box, const QString& text, bool pressed) {
  painter.setPen(kPanelLineColour);
  painter.setBrush(pressed ? kPressedToolFill : kToolFill);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(PictureFont(kSmallText, pressed));
  painter.setPen(kAxisTextColour);
  painter.drawText(box, Qt::AlignCenter, text);
}

// The period buttons, the week pressed, and a few drawing tools.
void DrawToolbar(QPainter& painter) {
  constexpr int kButtonHeight = 18;
  constexpr int kPeriodWidth = 24;
  constexpr int kTextMargin = 5;
  constexpr int kButtonGap = 3;
  constexpr int kGroupGap = 14;
  painter.fillRect(kToolbar, kToolbarColour);
  painter.setPen(kPanelLineColour);
  painter.drawLine(kToolbar.bottomLeft(), kToolbar.bottomRight());
  const int top = kToolbar.bottom() - (kToolbar.height() + kButtonHeight) / 2 + 1;
  int left = kPlot.left() + 2;
  const std::array periods{QStringLiteral("Д"), QStringLiteral("Н"), QStringLiteral("М")};
  for (const QString& period : periods) {
    DrawToolButton(painter, QRect(left, top, kPeriodWidth, kButtonHeight), period,
                   period == periods[1]);
    left += kPeriodWidth + kButtonGap;
  }
  left += kGroupGap;
  for (const QString& tool :
       {QStringLiteral("Свечи"), QStringLiteral("Линии"), QStringLiteral("Уровни")}) {
    const int width =
        QFontMetrics(PictureFont(kSmallText)).horizontalAdvance(tool) + 2 * kTextMargin;
    DrawToolButton(painter, QRect(left, top, width, kButtonHeight), tool, false);
    left += width + kButtonGap;
  }
}

void DrawStatusBar(QPainter& painter) {
  constexpr int kTextTop = 4;
  painter.setPen(kPanelLineColour);
  painter.drawLine(0, kStatusBarTop, kPictureSize.width(), kStatusBarTop);
  painter.setFont(PictureFont(kSmallText));
  painter.setPen(kAxisTextColour);
  painter.drawText(kPlot.left() + kBoxPadding,
                   kStatusBarTop + kTextTop + painter.fontMetrics().ascent(),
                   QStringLiteral("Недельные свечи"));
}

void DrawWindowEdge(QPainter& painter) {
  painter.setPen(kWindowEdgeColour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(QPoint(0, 0), kPictureSize).adjusted(0, 0, -1, -1));
}

// The chart.

// A grid line, a tick and a price every 0,050.
void DrawPriceGrid(QPainter& painter) {
  constexpr int kTick = 4;
  constexpr int kTextIndent = 8;
  painter.setFont(PictureFont(kSmallText));
  const QFontMetrics metrics(painter.font());
  for (int line = 1; line <= kPriceGridLines; ++line) {
    const double price = kLowestPrice + line * kPriceGridStep;
    const int y = PriceY(price);
    painter.setPen(kGridColour);
    painter.drawLine(kPlot.left(), y, kPlot.right(), y);
    painter.setPen(kAxisTextColour);
    painter.drawLine(kPlot.right() + 1, y, kPlot.right() + kTick, y);
    painter.drawText(kPlot.right() + kTextIndent, y + (metrics.ascent() - metrics.descent()) / 2,
                     PriceText(price));
  }
}

QString MonthLabel(const QDate& date) {
  static const std::array<QString, 12> kMonths{
      QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"), QStringLiteral("апр"),
      QStringLiteral("май"), QStringLiteral("июн"), QStringLiteral("июл"), QStringLiteral("авг"),
      QStringLiteral("сен"), QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
  QString label = kMonths[date.month() - 1];
  if (date.month() == 1) label += QStringLiteral(" %1").arg(date.year());
  return label;
}

// A quarter's name right of its tick, unless it would run under the price axis.
void DrawQuarterName(QPainter& painter, int x, const QDate& date) {
  constexpr int kIndent = 3;
  constexpr int kDrop = 4;
  const QString name = MonthLabel(date);
  const QFontMetrics metrics(painter.font());
  const QRect box(x + kIndent, kPlot.bottom() + kDrop, metrics.horizontalAdvance(name),
                  metrics.height());
  if (box.right() > kPlot.right()) return;
  painter.setPen(kAxisTextColour);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name);
}

// A short tick at the first week of each month; quarters get a longer one,
// a grid line and their name.
void DrawDateGrid(QPainter& painter) {
  constexpr int kMonthTick = 3;
  constexpr int kQuarterTick = 6;
  painter.setFont(PictureFont(kSmallText));
  for (int week = 1; week < kWeeks; ++week) {
    const QDate date = WeekDate(week);
    if (date.month() == WeekDate(week - 1).month()) continue;
    const int x = CandleX(week);
    const bool quarter = (date.month() - 1) % kMonthsInQuarter == 0;
    painter.setPen(kAxisTextColour);
    painter.drawLine(x, kPlot.bottom() + 1, x,
                     kPlot.bottom() + (quarter ? kQuarterTick : kMonthTick));
    if (!quarter) continue;
    painter.setPen(kGridColour);
    painter.drawLine(x, kPlot.top(), x, kPlot.bottom());
    DrawQuarterName(painter, x, date);
  }
}

void DrawFrameOfPlot(QPainter& painter) {
  painter.setPen(kPanelLineColour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(kPlot);
}

// Up weeks hollow, down weeks filled.
void DrawCandle(QPainter& painter, int week, const Candle& candle) {
  const int x = CandleX(week);
  painter.setPen(kCandleColour);
  painter.drawLine(x, PriceY(candle.high), x, PriceY(candle.low));
  const int top = PriceY(std::max(candle.open, candle.close));
  const int height = std::max(1, PriceY(std::min(candle.open, candle.close)) - top + 1);
  const QRect body(x - kBodyWidth / 2, top, kBodyWidth, height);
  painter.fillRect(body, kCandleColour);
  if (candle.close > candle.open && height > 2) {
    painter.fillRect(body.adjusted(1, 1, -1, -1), Qt::white);
  }
}

void DrawCandles(QPainter& painter, const std::vector<Candle>& candles) {
  for (int week = 0; week < kWeeks; ++week) DrawCandle(painter, week, candles[week]);
}

// The last week's prices in the top-left corner, the last close on the axis.
void DrawLastWeek(QPainter& painter, const Candle& last) {
  const QString legend =
      QStringLiteral("%1   Откр. %2   Макс. %3   Мин. %4   Закр. %5")
          .arg(WeekDate(kWeeks - 1).toString(QStringLiteral("dd.MM.yy")), PriceText(last.open),
               PriceText(last.high), PriceText(last.low), PriceText(last.close));
  painter.setFont(PictureFont(kSmallText));
  painter.setPen(kAxisTextColour);
  painter.drawText(kPlot.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, legend);

  const QFont font = PictureFont(kSmallText, true);
  const QSize size = BoxSize(font, PriceText(last.close));
  const QRect tag(kPlot.right() + 2, PriceY(last.close) - size.height() / 2, size.width() + 4,
                  size.height());
  painter.fillRect(tag, kCandleColour);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(tag, Qt::AlignCenter, PriceText(last.close));
}

// A-B-C joined by a line, each point named with its price as typed.
void DrawSwing(QPainter& painter) {
  constexpr int kDotRadius = 3;
  const SwingPrices prices = PricesOf(kExampleSwing);
  const std::array<QPoint, 3> points{QPoint(CandleX(kWeekA), PriceY(prices.a)),
                                     QPoint(CandleX(kWeekB), PriceY(prices.b)),
                                     QPoint(CandleX(kWeekC), PriceY(prices.c))};
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(kSwingColour, 1.5));
  painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  painter.setBrush(kSwingColour);
  for (const QPoint& point : points) painter.drawEllipse(point, kDotRadius, kDotRadius);
  painter.setRenderHint(QPainter::Antialiasing, false);

  const QFont font = PictureFont(kLabelText, true);
  const std::array<QString, 3> labels{QStringLiteral("A=") + FromCore(kExampleSwing.a),
                                      QStringLiteral("B=") + FromCore(kExampleSwing.b),
                                      QStringLiteral("C=") + FromCore(kExampleSwing.c)};
  DrawBoxedText(painter, CentredBelow(points[0], BoxSize(font, labels[0])), labels[0], font,
                kAxisTextColour);
  DrawBoxedText(painter, CentredAbove(points[1], BoxSize(font, labels[1])), labels[1], font,
                kAxisTextColour);
  DrawBoxedText(painter, CentredBelow(points[2], BoxSize(font, labels[2])), labels[2], font,
                kAxisTextColour);
}

// "COP 0,156".
QString NameAndValue(const ShownLevel& level) { return level.name + u' ' + level.value; }

// A level from a week to the right edge, named above its right end, where
// the prices have moved on.
void DrawLevel(QPainter& painter, const ShownLevel& level, int fromWeek, Qt::PenStyle style) {
  constexpr int kLineWidth = 2;
  constexpr int kNameIndent = 6;
  constexpr int kNameLift = 2;
  const int y = PriceY(level.price);
  painter.setPen(QPen(level.colour, kLineWidth, style, Qt::FlatCap));
  painter.drawLine(CandleX(fromWeek), y, kPlot.right() - 1, y);

  const QFont font = PictureFont(kLabelText, true);
  const QString name = NameAndValue(level);
  const QSize size = BoxSize(font, name);
  const QPoint topLeft(kPlot.right() - kNameIndent - size.width(), y - kNameLift - size.height());
  DrawBoxedText(painter, QRect(topLeft, size), name, font, level.colour);
}

void DrawLevels(QPainter& painter) {
  const ShownLevels levels = ShownLevelsOf(kExampleSwing);
  for (const ShownLevel& level : {levels.cop, levels.op, levels.xop}) {
    DrawLevel(painter, level, kWeekC, Qt::SolidLine);
  }
}

// The top and the low that make the next swing, and its targets that fit
// the plot; the caption names them all.
void DrawNextLevels(QPainter& painter) {
  const SwingPrices prices = PricesOf(kNextSwing);
  const QFont font = PictureFont(kSmallText);
  const QString top = FromCore(kNextSwing.b);
  const QString low = FromCore(kNextSwing.c);
  DrawBoxedText(painter, CentredAbove({CandleX(kWeekTop), PriceY(prices.b)}, BoxSize(font, top)),
                top, font, kNoteColour);
  DrawBoxedText(painter, CentredBelow({CandleX(kWeekNextC), PriceY(prices.c)}, BoxSize(font, low)),
                low, font, kNoteColour);
  const ShownLevels levels = ShownLevelsOf(kNextSwing);
  for (const ShownLevel& level : {levels.cop, levels.op, levels.xop}) {
    if (level.price < kHighestPrice) DrawLevel(painter, level, kWeekNextC, Qt::DashLine);
  }
}

QString CaptionText() {
  const ShownLevels reached = ShownLevelsOf(kExampleSwing);
  const ShownLevels next = ShownLevelsOf(kNextSwing);
  QString text = QStringLiteral("Цели роста ");
  text += NameAndValue(reached.cop);
  text += QStringLiteral(", ");
  text += NameAndValue(reached.op);
  text += QStringLiteral(" и ");
  text += NameAndValue(reached.xop);
  text += QStringLiteral(" достигнуты.\nСледующие цели: ");
  text += NameAndValue(next.cop);
  text += QStringLiteral(", ");
  text += NameAndValue(next.op);
  text += QStringLiteral(", ");
  text += NameAndValue(next.xop);
  text += u'.';
  return text;
}

// Over the empty upper middle of the plot, above the swing and left of the
// next targets.
void DrawCaption(QPainter& painter) {
  constexpr int kFirstWeek = 35;
  constexpr int kTopMargin = 44;
  constexpr int kPadding = 9;
  const QFont font = PictureFont(kCaptionText);
  const QString text = CaptionText();
  const QRect textRect = QFontMetrics(font).boundingRect(QRect(), Qt::AlignLeft, text);
  const QRect box(CandleX(kFirstWeek), kPlot.top() + kTopMargin, textRect.width() + 2 * kPadding,
                  textRect.height() + 2 * kPadding);
  painter.setPen(kPanelLineColour);
  painter.setBrush(kCaptionFill);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(box.adjusted(kPadding, kPadding, -kPadding, -kPadding),
                   Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

QImage DrawExampleChart(int scale) {
  QImage picture(kPictureSize * scale, QImage::Format_RGB32);
  picture.setDevicePixelRatio(scale);
  picture.fill(kWindowColour);
  QPainter painter(&picture);
  DrawTitleBar(painter);
  DrawToolbar(painter);
  painter.fillRect(kPlot, Qt::white);
  DrawPriceGrid(painter);
  DrawDateGrid(painter);
  DrawFrameOfPlot(painter);
  const std::vector<Candle> candles = PriceHistory();
  DrawCandles(painter, candles);
  DrawSwing(painter);
  DrawLevels(painter);
  DrawNextLevels(painter);
  DrawLastWeek(painter, candles.back());
  DrawCaption(painter);
  DrawStatusBar(painter);
  DrawWindowEdge(painter);
  return picture;
}
