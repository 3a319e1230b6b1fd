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
  WriteImage(writer, picture.convertToFormat(QImage::Format_ARGB32), path);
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
