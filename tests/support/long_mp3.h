#pragma once

#include "mpeg/frame_map.h"
#include "support/file_contents.h"
#include "support/fixtures.h"

#include <QFile>

#include <array>

// Frames of the MP3 stream in `bytes` from `offset` on, walked header by header; −1 unless they
// fill the bytes exactly.
inline qint64 countMpegFrames(const QByteArray &bytes, qint64 offset = 0)
{
    qint64 frames = 0;
    while (offset + 4 <= bytes.size()) {
        std::array<std::uint8_t, 4> header{};
        for (size_t i = 0; i < header.size(); ++i)
            header[i] = std::uint8_t(bytes[qsizetype(offset) + qsizetype(i)]);
        const std::optional<int> frameBytes = mpegFrameBytes(header);
        if (!frameBytes)
            return -1;
        offset += *frameBytes;
        ++frames;
    }
    return offset == bytes.size() ? frames : -1;
}

// A long MP3 for tests that need one, written to `path`: the audio frames of the CBR fixture
// repeated `copies` times, without its Info frame, so that nothing announces a shorter stream.
// Returns the number of frames written; 0 when it could not be made.
inline qint64 writeLongMp3(const QString &path, int copies)
{
    const QByteArray fixture = fileContents(fixturePath(QStringLiteral("cbr.mp3")));
    const qint64 infoFrameBytes = 417; // the Info frame of a 128 kbps 44.1 kHz stream
    const QByteArray audio = fixture.mid(infoFrameBytes);
    const qint64 framesPerCopy = countMpegFrames(audio);
    QFile file(path);
    if (framesPerCopy <= 0 || !file.open(QIODevice::WriteOnly))
        return 0;
    for (int copy = 0; copy < copies; ++copy) {
        if (file.write(audio) != audio.size())
            return 0;
    }
    return file.flush() ? framesPerCopy * copies : 0;
}
