/*
 * Runs xwd through `timeout` so a hung capture ends after 30 seconds, and waits 40 seconds on this
 * side. It then reads header fields by their word index, skips the window name and colour map to
 * reach the rows, joins each pixel's bytes in the server's byte order, and scales each masked
 * channel to 0–255.
 */
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QtEndian>

// What an X window shows now, read with `xwd -id`; a null image when it cannot be read. The
// header is big-endian; pixels are in the server's byte order, bits_per_pixel wide (24 or 32 on
// the X server of scripts/test.sh), their colours picked out by the header's masks.
inline QImage windowPicture(const QString &windowId)
{
    QProcess xwd;
    xwd.start(
        QStringLiteral("timeout"),
        {QStringLiteral("30"), QStringLiteral("xwd"), QStringLiteral("-silent"), QStringLiteral("-id"), windowId});
    if (!xwd.waitForFinished(40000) || xwd.exitCode() != 0)
        return {};
    const QByteArray file = xwd.readAllStandardOutput();
    // Word positions in the 25-word header; words left unnamed are not read.
    enum Field {
        HeaderSize,
        PixmapWidth = 4,
        PixmapHeight,
        ByteOrder = 7,
        BitsPerPixel = 11,
        BytesPerLine,
        RedMask = 14,
        GreenMask,
        BlueMask,
        ColourCount = 19,
        FieldCount = 25
    };
    if (file.size() < FieldCount * 4)
        return {};
    // Each field is the big-endian word at 4 × index. Every index used is below FieldCount, which
    // the size check above covers.
    const auto field = [&](int index) { return qFromBigEndian<quint32>(file.constData() + 4 * index); };
    const int width = int(field(PixmapWidth));
    const int height = int(field(PixmapHeight));
    const int bytesPerPixel = int(field(BitsPerPixel)) / 8;
    const qsizetype bytesPerLine = field(BytesPerLine);
    // The header size counts the window name that follows the header words; each colour-map entry
    // is 12 bytes. A header of 112 bytes with 256 colours puts the rows at 112 + 3072 = 3184.
    const qsizetype pixelsAt = qsizetype(field(HeaderSize)) + qsizetype(field(ColourCount)) * 12;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || file.size() < pixelsAt + bytesPerLine * height)
        return {};
    const bool mostSignificantFirst = field(ByteOrder) == 1;
    // Shifts value and mask right until the mask's lowest bit is set, then scales the masked bits
    // to 0–255. With mask 0xff00 and value 0x12ab34 this gives 0xab = 171; a 5-bit mask 0x1f at 31
    // gives 255. A zero mask returns 0 before the loop, which would never end on it.
    const auto channel = [](quint32 value, quint32 mask) {
        if (mask == 0)
            return 0;
        while ((mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return int((value & mask) * 255 / mask);
    };

    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(file.constData() + pixelsAt + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            quint32 value = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // Byte order 1 puts the most significant byte first: the bytes 11 22 33 read as
                // 0x112233 then, and as 0x332211 otherwise.
                const int shift = mostSignificantFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
                value |= quint32(row[x * bytesPerPixel + b]) << shift;
            }
            picture.setPixel(x, y,
                             qRgb(channel(value, field(RedMask)), channel(value, field(GreenMask)),
                                  channel(value, field(BlueMask))));
        }
    }
    return picture;
}
