#pragma once

#include "mpeg/frame_map.h"
#include "mpeg/info_frame.h"

#include <QByteArray>

#include <array>

// The parts of a saved cut: the source's ID3v2 tag, the Xing/Info frame made for the cut, the
// source's audio frames, and the source's ID3v1 tag. Each is empty where the cut has none.
struct SavedCutParts
{
    QByteArray id3v2;
    QByteArray infoFrame;
    QByteArray audio;
    QByteArray id3v1;
};

inline SavedCutParts savedCutParts(const QByteArray &cut)
{
    SavedCutParts parts;
    qsizetype at = 0;
    if (cut.size() >= 10 && cut.startsWith("ID3")) {
        qsizetype body = 0;
        for (int i = 6; i < 10; ++i)
            body = (body << 7) | (quint8(cut[i]) & 0x7F);
        at = std::min(cut.size(), 10 + body);
        parts.id3v2 = cut.first(at);
    }
    qsizetype end = cut.size();
    if (end - at >= 128 && cut.sliced(end - 128).startsWith("TAG")) {
        end -= 128;
        parts.id3v1 = cut.sliced(end);
    }
    if (end - at >= 4) {
        std::array<std::uint8_t, 4> header{};
        for (size_t i = 0; i < header.size(); ++i)
            header[i] = std::uint8_t(cut[at + qsizetype(i)]);
        const std::optional<int> frameBytes = mpegFrameBytes(header);
        if (frameBytes && at + *frameBytes <= end && isInfoFrame(QByteArrayView(cut).sliced(at, *frameBytes))) {
            parts.infoFrame = cut.sliced(at, *frameBytes);
            at += *frameBytes;
        }
    }
    parts.audio = cut.sliced(at, end - at);
    return parts;
}
