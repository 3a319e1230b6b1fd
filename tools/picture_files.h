#pragma once

// Writing the finished pictures. Each writer creates the folder it needs and
// throws std::runtime_error, naming the file, when it cannot write it.

#include <QImage>
#include <QString>

// A baseline JFIF file of an opaque picture.
void WriteJpeg(const QImage& picture, const QString& path);

// A PNG file that keeps the picture's alpha channel.
void WritePng(const QImage& picture, const QString& path);

// The picture's bare pixels, premultiplied RGBA with 8 bits a channel, row
// after row: data the program uses in place, with nothing to decode.
void WriteRgba(const QImage& picture, const QString& path);

// A UTF-8 text file.
void WriteText(const QString& text, const QString& path);
