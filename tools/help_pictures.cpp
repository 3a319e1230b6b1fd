#include "help_pictures.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <memory>

#include "calculator_window.h"
#include "core/decimal_text.h"
#include "error_report.h"
#include "qt_text.h"
#include "swing_texts.h"

namespace {

constexpr QSize kPictureSize(287, 233);
constexpr int kTitleBarHeight = 15;
constexpr int kBorderWidth = 4;
constexpr QPoint kWindowOrigin(kBorderWidth, kTitleBarHeight);
constexpr int kCloseBoxSize = 11;

const QColor kFrameColour(0xc0, 0xc0, 0xc0);
const QColor kTitleLeftColour(0x0a, 0x24, 0x6a);
const QColor kTitleRightColour(0x3a, 0x6e, 0xa5);
const QColor kMarkColour(0x1a, 0xa3, 0x2a);
const QColor kNoteFill(0xff, 0xfc, 0xe8);
const QColor kNoteBorder(0x80, 0x80, 0x80);
const QColor kFrameShadowColour(0x40, 0x40, 0x40);
constexpr qreal kMarkWidth = 2.5;

// The calculator with the example swing typed in, shown off screen so that
// its layout is done.
std::unique_ptr<CalculatorWindow> FilledCalculator() {
  auto form = std::make_unique<CalculatorWindow>();
  form->SetDecimalSeparator(kPictureSeparator);
  form->findChild<QLineEdit*>(QStringLiteral("editA"))->setText(FromCore(kExampleSwing.a));
  form->findChild<QLineEdit*>(QStringLiteral("editB"))->setText(FromCore(kExampleSwing.b));
  form->findChild<QLineEdit*>(QStringLiteral("editC"))->setText(FromCore(kExampleSwing.c));
  form->show();
  QApplication::processEvents();
  return form;
}

// The levels' general text, as the program writes it before the cut.
void ShowFullResults(CalculatorWindow& form) {
  const core::Levels levels = LevelsOf(kExampleSwing);
  const auto show = [&form](const char* labelName, std::u16string_view prefix, float level) {
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(labelName));
    std::u16string text(prefix);
    text += core::FormatGeneralText(level, kPictureSeparator);
    label->setText(FromCore(text));
    label->adjustSize();
  };
  show("copLabel", core::kCopPrefix, levels.cop);
  show("opLabel", core::kOpPrefix, levels.op);
  show("xopLabel", core::kXopPrefix, levels.xop);
  QApplication::processEvents();
}

// The size of the window's own texts in the pictures.
constexpr int kSmallPixels = 10;

void DrawTitleBar(QPainter& painter) {
  constexpr int kCaptionIndent = 5;
  const QRect bar(0, 0, kPictureSize.width(), kTitleBarHeight);
  QLinearGradient shade(bar.topLeft(), bar.topRight());
  shade.setColorAt(0, kTitleLeftColour);
  shade.setColorAt(1, kTitleRightColour);
  painter.fillRect(bar, shade);
  painter.setFont(PictureFont(kSmallPixels, true));
  painter.setPen(Qt::white);
  painter.drawText(bar.adjusted(kCaptionIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   kApplicationTitle);

  const QRect close(bar.right() - kBorderWidth - kCloseBoxSize + 1,
                    (kTitleBarHeight - kCloseBoxSize) / 2, kCloseBoxSize, kCloseBoxSize);
  painter.fillRect(close, kFrameColour);
  painter.setPen(Qt::white);
  painter.drawLine(close.topLeft(), close.topRight());
  painter.drawLine(close.topLeft(), close.bottomLeft());
  painter.setPen(Qt::black);
  painter.drawLine(close.bottomLeft(), close.bottomRight());
  painter.drawLine(close.topRight(), close.bottomRight());
  const QRect cross = close.adjusted(3, 3, -3, -3);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.bottomLeft(), cross.topRight());
}

// The window grabbed inside its frame; what does not fit is cut at the bottom.
QImage FramedWindow(CalculatorWindow& form, int scale) {
  QImage picture(kPictureSize * scale, QImage::Format_RGB32);
  picture.setDevicePixelRatio(scale);
  picture.fill(kFrameColour);
  QPainter painter(&picture);
  DrawTitleBar(painter);
  // Drawn by the window itself at the picture's pixel ratio, as a screen
  // of that scale shows it.
  QImage window(form.size() * scale, QImage::Format_RGB32);
  window.setDevicePixelRatio(scale);
  form.render(&window);
  painter.drawImage(kWindowOrigin, window);
  painter.setPen(Qt::white);
  painter.drawLine(0, kTitleBarHeight, 0, kPictureSize.height() - 1);
  painter.setPen(kFrameShadowColour);
  painter.drawLine(kPictureSize.width() - 1, kTitleBarHeight, kPictureSize.width() - 1,
                   kPictureSize.height() - 1);
  return picture;
}

// Where a child of the window lies in the picture.
QRect InPicture(const CalculatorWindow& form, const char* childName) {
  const auto* child = form.findChild<QWidget*>(QString::fromLatin1(childName));
  return {child->mapTo(&form, QPoint(0, 0)) + kWindowOrigin, child->size()};
}

void StartMarking(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(kMarkColour, kMarkWidth));
  painter.setBrush(Qt::NoBrush);
}

// A rounded outline just around a group; the group touches the window's
// left edge, where an ellipse would not fit.
void MarkGroup(QPainter& painter, const QRect& group) {
  constexpr qreal kOutset = 1.5;
  constexpr qreal kRadius = 8;
  StartMarking(painter);
  painter.drawRoundedRect(QRectF(group).adjusted(-kOutset, -kOutset, kOutset, kOutset), kRadius,
                          kRadius);
}

// An ellipse around a button, wide enough to clear its corners.
void MarkButton(QPainter& painter, const QRect& button) {
  constexpr qreal kWidthFactor = 1.3;
  constexpr qreal kHeightFactor = 1.5;
  StartMarking(painter);
  const QRectF outline(0, 0, button.width() * kWidthFactor, button.height() * kHeightFactor);
  painter.drawEllipse(outline.translated(QRectF(button).center() - outline.center()));
}

// A short note in a light box, wrapped to the box's width.
void DrawNote(QPainter& painter, const QRect& box, const QString& text) {
  constexpr int kPadding = 3;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(kNoteBorder);
  painter.setBrush(kNoteFill);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(PictureFont(kSmallPixels));
  painter.setPen(Qt::black);
  painter.drawText(box.adjusted(kPadding, kPadding, -kPadding, -kPadding),
                   Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The results group's empty lower part, under its three labels.
QRect NoteBox(const CalculatorWindow& form) {
  constexpr int kInset = 6;
  constexpr int kHeight = 30;
  const QRect group = InPicture(form, "targetsGroup");
  return {group.left() + kInset, group.bottom() - kInset - kHeight, group.width() - 2 * kInset,
          kHeight};
}

}  // namespace

QImage DrawHelpInput(int scale) {
  const std::unique_ptr<CalculatorWindow> form = FilledCalculator();
  QImage picture = FramedWindow(*form, scale);
  QPainter painter(&picture);
  MarkGroup(painter, InPicture(*form, "dataGroup"));
  DrawNote(painter, NoteBox(*form), QStringLiteral("Введите значения точек разворота A, B, C"));
  return picture;
}

QImage DrawHelpResults(int scale) {
  const std::unique_ptr<CalculatorWindow> form = FilledCalculator();
  form->findChild<QPushButton*>(QStringLiteral("calculateButton"))->click();
  ShowFullResults(*form);
  QImage picture = FramedWindow(*form, scale);
  QPainter painter(&picture);
  MarkButton(painter, InPicture(*form, "calculateButton"));
  return picture;
}
