#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Where each MP3 audio frame of a file starts, and which frame holds a given decoded sample.
// Offsets are zero-based byte positions of frame headers in the file (after any ID3v2 tag; the
// Xing/Info frame is not an audio frame). Decoded sample s is raw sample s + leadingSamples of the
// frame stream, since gapless decoding drops the encoder and decoder delay at the start.
class FrameMap
{
public:
    FrameMap() = default;
    // `lengthSamples` is the decoded (gapless) length of the stream, per channel.
    FrameMap(std::vector<qint64> frameOffsetsBytes, qint64 endOffsetBytes, int samplesPerFrame, qint64 leadingSamples,
             int sampleRate, qint64 lengthSamples);

    // No frames: nothing was opened, or it could not be decoded.
    bool isEmpty() const { return m_frameOffsetsBytes.empty(); }
    const std::vector<qint64> &frameOffsetsBytes() const { return m_frameOffsetsBytes; }
    qint64 endOffsetBytes() const { return m_endOffsetBytes; }
    qint64 lengthSamples() const { return m_lengthSamples; }
    int samplesPerFrame() const { return m_samplesPerFrame; }
    // Raw samples the gapless decoder drops before decoded sample 0 (encoder plus decoder delay).
    qint64 leadingSamples() const { return m_leadingSamples; }
    int sampleRate() const { return m_sampleRate; }
    // The decoded length, truncated to whole milliseconds.
    qint64 lengthMs() const { return m_lengthSamples * 1000 / m_sampleRate; }

    // Index of the frame whose raw samples hold decoded sample `sample` (clamped to the frames).
    qint64 frameIndexAtSample(qint64 sample) const;
    // Offset of the frame holding decoded sample `sample`; at or past the length, the end.
    qint64 offsetAtSample(qint64 sample) const;
    // The same for a time in ms; a position at or past lengthMs() gives the end of the last frame.
    qint64 offsetAtMs(qint64 positionMs) const;

private:
    std::vector<qint64> m_frameOffsetsBytes;
    qint64 m_endOffsetBytes = 0;
    int m_samplesPerFrame = 1152;
    qint64 m_leadingSamples = 0;
    int m_sampleRate = 44100;
    qint64 m_lengthSamples = 0;
};

// Byte length of the MPEG audio frame whose 4-byte header is `header`; empty when it is no header.
std::optional<int> mpegFrameBytes(std::span<const std::uint8_t, 4> header);
