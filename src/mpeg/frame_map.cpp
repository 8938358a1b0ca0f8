/*
 * Maps playback positions to the byte offsets of the MP3 frames that hold them, using the list of
 * frame starts, the samples per frame and the leading samples a decoder drops. Positions at or
 * past the length map to the end of the audio.
 */
#include "mpeg/frame_map.h"

#include "mpeg/frame_header.h"

#include <algorithm>

FrameMap::FrameMap(std::vector<qint64> frameOffsetsBytes, qint64 endOffsetBytes, int samplesPerFrame,
                   qint64 leadingSamples, int sampleRate, qint64 lengthSamples)
    : m_frameOffsetsBytes(std::move(frameOffsetsBytes))
    , m_endOffsetBytes(endOffsetBytes)
    , m_samplesPerFrame(std::max(1, samplesPerFrame))
    , m_leadingSamples(std::max<qint64>(0, leadingSamples))
    , m_sampleRate(std::max(1, sampleRate))
    , m_lengthSamples(std::max<qint64>(0, lengthSamples))
{}

qint64 FrameMap::offsetAtSample(qint64 sample) const
{
    if (m_frameOffsetsBytes.empty())
        return m_endOffsetBytes;
    if (sample >= m_lengthSamples)
        return m_endOffsetBytes;
    return m_frameOffsetsBytes[size_t(frameIndexAtSample(sample))];
}

qint64 FrameMap::frameIndexAtSample(qint64 sample) const
{
    // Leading samples shift the count into the stream: with 576 of them and 1152 per frame, sample
    // 576 lies in frame 1. The constructor keeps the divisor at least 1.
    const qint64 frame = (std::max<qint64>(0, sample) + m_leadingSamples) / m_samplesPerFrame;
    return std::clamp<qint64>(frame, 0, std::max<qint64>(0, qint64(m_frameOffsetsBytes.size()) - 1));
}

qint64 FrameMap::offsetAtMs(qint64 positionMs) const
{
    if (positionMs >= lengthMs())
        return m_endOffsetBytes;
    // 1500 ms at 44100 Hz is sample 66150.
    return offsetAtSample(std::max<qint64>(0, positionMs) * m_sampleRate / 1000);
}

std::optional<int> mpegFrameBytes(std::span<const std::uint8_t, 4> header)
{
    const std::optional<FrameHeader> parsed = parseFrameHeader(header);
    if (!parsed)
        return std::nullopt;
    return parsed->frameBytes();
}
