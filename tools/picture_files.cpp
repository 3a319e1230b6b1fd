#include "picture_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <stdexcept>
#include <string>

namespace {

// High enough that text and thin lines keep clean edges.
constexpr int kJpegQuality = 92;

[[noreturn]] void FailToWrite(const QString& path, const QString& reason) {
  std::string message = "cannot write ";
  message += path.toStdString();
  message += ": ";
  message += reason.toStdString();
  throw std::runtime_error(message);
}

void MakeFolderFor(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) FailToWrite(path, QStringLiteral("cannot create its folder"));
}

void WriteImage(QImageWriter& writer, const QImage& picture, const QString& path) {
  MakeFolderFor(path);
  if (!writer.write(picture)) FailToWrite(path, writer.errorString());
}

// Qt's own conversion out of premultiplied alpha takes a different path on
// each kind of CPU, some of them with an approximate reciprocal (with AVX-512,
// 43 / 102 of 255 comes out 107, with AVX2 2 / 4 of 255 comes out 127), so the
// same drawing gave other PNG bytes on other machines. This one divides
// exactly and rounds half to even, the same on every CPU.
uint Unpremultiplied(uint value, uint alpha) {
  const uint scaled = value * 255u;
  uint quotient = scaled / alpha;
  const uint twiceRemainder = 2 * (scaled % alpha);
  if (twiceRemainder > alpha || (twiceRemainder == alpha && quotient % 2 == 1)) ++quotient;
  return quotient;
}

QImage Unpremultiplied(const QImage& picture) {
  const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage straight(premultiplied.size(), QImage::Format_ARGB32);
  for (int y = 0; y < premultiplied.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(straight.scanLine(y));
    for (int x = 0; x < premultiplied.width(); ++x) {
      const uint alpha = qAlpha(in[x]);
      if (alpha == 0) {
        out[x] = 0;
        continue;
      }
      out[x] = qRgba(Unpremultiplied(qRed(in[x]), alpha), Unpremultiplied(qGreen(in[x]), alpha),
                     Unpremultiplied(qBlue(in[x]), alpha), alpha);
    }
  }
  return straight;
}

void WriteBytes(const QByteArray& bytes, const QString& path) {
  MakeFolderFor(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) FailToWrite(path, file.errorString());
  if (file.write(bytes) != bytes.size()) FailToWrite(path, file.errorString());
}

}  // namespace

void WriteJpeg(const QImage& picture, const QString& path) {
  QImageWriter writer(path, "jpg");
  writer.setQuality(kJpegQuality);
  writer.setProgressiveScanWrite(false);  // baseline: every viewer can show it
  WriteImage(writer, picture.convertToFormat(QImage::Format_RGB32), path);
}

void WritePng(const QImage& picture, const QString& path) {
  QImageWriter writer(path, "png");
  WriteImage(writer, Unpremultiplied(picture), path);
}

void WriteRgba(const QImage& picture, const QString& path) {
  const QImage pixels = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  QByteArray bytes;
  for (int y = 0; y < pixels.height(); ++y) {
    bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4);
  }
  WriteBytes(bytes, path);
}

void WriteText(const QString& text, const QString& path) { WriteBytes(text.toUtf8(), path); }
