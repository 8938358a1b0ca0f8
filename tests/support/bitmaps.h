#pragma once

#include <QByteArrayView>
#include <QImage>

// A bitmap file's picture, in the canvas's pixel format.
inline QImage decodedBitmap(QByteArrayView file)
{
    return QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
}
