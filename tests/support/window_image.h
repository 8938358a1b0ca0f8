#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>

#include <array>

// What one window of the X server of scripts/test.sh shows now, taken with `xwd -id`, so a
// suite under QCoreApplication can look at another program's pixels. A null image when xwd
// fails or writes a picture of a kind read here (direct colour, 24 or 32 bits per pixel).
// Where another window covers it, the picture shows that window.
inline QImage windowImage(const QString &windowId)
{
    QProcess xwd;
    xwd.start(QStringLiteral("timeout"),
              {QStringLiteral("30"), QStringLiteral("xwd"), QStringLiteral("-silent"), QStringLiteral("-id"), windowId});
    if (!xwd.waitForFinished(40000) || xwd.exitCode() != 0)
        return {};
    const QByteArray file = xwd.readAllStandardOutput();

    // The header is 25 big-endian 32-bit words, then the window's name, then the colour map
    // (12 bytes an entry), then the rows.
    constexpr int headerWords = 25;
    if (file.size() < headerWords * 4)
        return {};
    std::array<quint32, headerWords> header{};
    for (int i = 0; i < headerWords; ++i) {
        const auto *word = reinterpret_cast<const uchar *>(file.constData()) + 4 * i;
        header[std::size_t(i)] = quint32(word[0]) << 24 | quint32(word[1]) << 16 | quint32(word[2]) << 8 | word[3];
    }
    const auto field = [&](int index) { return qint64(header[std::size_t(index)]); };
    const qint64 headerBytes = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const qint64 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const bool plainRgb = field(14) == 0xff0000 && field(15) == 0xff00 && field(16) == 0xff;
    if (!plainRgb || (bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0)
        return {};
    const qint64 rowsAt = headerBytes + 12 * colours;
    if (rowsAt < 0 || file.size() < rowsAt + height * bytesPerLine)
        return {};

    QImage image(int(width), int(height), QImage::Format_RGB32);
    const int bytesPerPixel = int(bitsPerPixel / 8);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(file.constData() + rowsAt + y * bytesPerLine);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *pixel = row + x * bytesPerPixel;
            quint32 value = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // Byte order 0 puts the least significant byte first.
                const int shift = byteOrder == 0 ? 8 * b : 8 * (bytesPerPixel - 1 - b);
                value |= quint32(pixel[b]) << shift;
            }
            out[x] = 0xff000000u | (value & 0xffffffu);
        }
    }
    return image;
}
