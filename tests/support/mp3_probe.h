#pragma once

#include <QByteArray>
#include <QString>

#include <mpg123.h>

#include <memory>
#include <optional>
#include <vector>

// What libmpg123 itself makes of an MP3 file, to check cuts independently of the player.

struct Mp3HandleCloser
{
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Mp3Handle = std::unique_ptr<mpg123_handle, Mp3HandleCloser>;

// A libmpg123 handle that keeps its complaints about damaged files to itself; null when none can be made.
inline Mp3Handle newQuietHandle()
{
    Mp3Handle handle(mpg123_new(nullptr, nullptr));
    if (handle)
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    return handle;
}

// True when `bytes` begins with an MPEG audio frame sync: 0xFF and the top three bits of the next.
inline bool startsOnFrameHeader(const QByteArray &bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && (quint8(bytes[1]) & 0xE0) == 0xE0;
}

// How many samples per channel libmpg123 decodes from the file when it reads it to the end as a
// player does; 0 when it finds no audio in it.
inline qint64 decodedSampleCount(const QString &path)
{
    const Mp3Handle handle = newQuietHandle();
    if (!handle)
        return 0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle.get(), path.toLocal8Bit().constData()) != MPG123_OK
        || mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || channels <= 0)
        return 0;
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), rate, channels, MPG123_ENC_SIGNED_16);
    unsigned char buffer[16384];
    qint64 bytes = 0;
    for (;;) {
        size_t got = 0;
        const int result = mpg123_read(handle.get(), buffer, sizeof buffer, &got);
        bytes += qint64(got);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    return bytes / (2 * channels);
}

enum class Gapless { Trimmed, Raw };

// The decoded duration of the file in ms, from a full scan; empty when it does not decode.
// Trimmed drops the encoder's delay and padding as its Info tag tells; Raw counts every frame.
inline std::optional<double> decodedLengthMs(const QString &path, Gapless gapless = Gapless::Trimmed)
{
    const Mp3Handle handle = newQuietHandle();
    if (!handle)
        return std::nullopt;
    if (gapless == Gapless::Raw)
        mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle.get(), path.toLocal8Bit().constData()) != MPG123_OK || mpg123_scan(handle.get()) != MPG123_OK
        || mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return std::nullopt;
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0)
        return std::nullopt;
    return double(samples) * 1000.0 / double(rate);
}

// Interleaved 16-bit samples of the whole file as libmpg123 decodes it gaplessly, with its channel
// count; no samples when it does not decode.
struct DecodedPcm
{
    std::vector<qint16> samples;
    int channels = 0;
    long rate = 0;
};

inline DecodedPcm decodedPcm(const QString &path)
{
    DecodedPcm pcm;
    const Mp3Handle handle = newQuietHandle();
    int encoding = 0;
    if (!handle || mpg123_open(handle.get(), path.toLocal8Bit().constData()) != MPG123_OK
        || mpg123_getformat(handle.get(), &pcm.rate, &pcm.channels, &encoding) != MPG123_OK || pcm.channels <= 0)
        return {};
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), pcm.rate, pcm.channels, MPG123_ENC_SIGNED_16);
    std::vector<qint16> buffer(8192);
    for (;;) {
        size_t got = 0;
        const int result = mpg123_read(handle.get(), reinterpret_cast<unsigned char *>(buffer.data()),
                                       buffer.size() * sizeof(qint16), &got);
        pcm.samples.insert(pcm.samples.end(), buffer.begin(), buffer.begin() + qsizetype(got / sizeof(qint16)));
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    return pcm;
}
