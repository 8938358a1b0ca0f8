#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <span>

// The fields of a 4-byte MPEG audio frame header that cutting and tag building need.
struct FrameHeader
{
    int versionBits = 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    int layer = 3;
    int bitrateIndex = 0;
    int sampleRateIndex = 0;
    bool padded = false;
    bool crcProtected = false; // a 2-byte CRC follows the header
    int channelModeBits = 0;   // 3: mono
    int sampleRate = 44100;
    int bitsPerSecond = 0;

    bool isMpeg1() const { return versionBits == 3; }
    bool isMono() const { return channelModeBits == 3; }
    int samplesPerFrame() const;
    int frameBytes() const;
    // Layer III side information, which follows the header (and the CRC when there is one).
    int sideInfoBytes() const;
    // Where the side information starts in the frame.
    int sideInfoOffset() const { return crcProtected ? 6 : 4; }
};

// The header `bytes` hold; empty when they are no valid header (or free format, bitrate index 0,
// whose frame length no header tells).
std::optional<FrameHeader> parseFrameHeader(std::span<const std::uint8_t, 4> bytes);

// The header at the start of `frame`; empty when it holds fewer than 4 bytes or no header.
std::optional<FrameHeader> frameHeaderAt(QByteArrayView frame);

// The bitrate of `bitrateIndex` in bits per second for a header like `header`; 0 for a bad index.
int bitsPerSecondAt(const FrameHeader &header, int bitrateIndex);
