/*
 * Decodes a 4-byte MPEG audio frame header into its fields and derives the frame's sample count,
 * byte length and Layer III side-information size from them. parseFrameHeader rejects reserved and
 * free-format values. It then fills in the sample rate and bitrate from tables indexed by version
 * and layer. frameHeaderAt feeds it the first 4 bytes of a buffer.
 */
#include "mpeg/frame_header.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::array<int, 15>, 6> kbpsTable{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2/2.5 layer II
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2/2.5 layer III
}};

} // namespace

int bitsPerSecondAt(const FrameHeader &header, int bitrateIndex)
{
    if (bitrateIndex <= 0 || bitrateIndex >= 15 || header.layer < 1 || header.layer > 3)
        return 0;
    // Rows 0 to 2 serve MPEG 1 and rows 3 to 5 serve MPEG 2/2.5, each by layer: MPEG 1 layer III
    // with index 9 reads row 2, 128, so 128000.
    return kbpsTable[size_t((header.isMpeg1() ? 0 : 3) + header.layer - 1)][size_t(bitrateIndex)] * 1000;
}

std::optional<FrameHeader> parseFrameHeader(std::span<const std::uint8_t, 4> bytes)
{
    // The header opens with 11 set sync bits: all of byte 0 and the top three of byte 1.
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return std::nullopt;
    FrameHeader header;
    header.versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3; // 1: layer III, 2: layer II, 3: layer I
    header.bitrateIndex = (bytes[2] >> 4) & 15;
    header.sampleRateIndex = (bytes[2] >> 2) & 3;
    if (header.versionBits == 1 || layerBits == 0 || header.bitrateIndex == 0 || header.bitrateIndex == 15
        || header.sampleRateIndex == 3)
        return std::nullopt;
    header.layer = 4 - layerBits;
    header.padded = ((bytes[2] >> 1) & 1) != 0;
    header.crcProtected = (bytes[1] & 1) == 0;
    header.channelModeBits = (bytes[3] >> 6) & 3;
    static constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};
    // MPEG 2 halves and MPEG 2.5 quarters the MPEG 1 rate: index 0 gives 22050 and 11025.
    header.sampleRate = mpeg1Rates[size_t(header.sampleRateIndex)]
        >> (header.isMpeg1() ? 0 : header.versionBits == 2 ? 1 : 2);
    header.bitsPerSecond = bitsPerSecondAt(header, header.bitrateIndex);
    return header;
}

std::optional<FrameHeader> frameHeaderAt(QByteArrayView frame)
{
    if (frame.size() < 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t *>(frame.data()), 4, bytes.begin());
    return parseFrameHeader(bytes);
}

int FrameHeader::samplesPerFrame() const
{
    if (layer == 1)
        return 384;
    return (layer == 3 && !isMpeg1()) ? 576 : 1152;
}

int FrameHeader::frameBytes() const
{
    const int padding = padded ? 1 : 0;
    if (layer == 1)
        return (12 * bitsPerSecond / sampleRate + padding) * 4;
    // MPEG 1 layer III at 128 kbps and 44100 Hz gives 1152 / 8 × 128000 / 44100 = 417 bytes, 418
    // when padded.
    return samplesPerFrame() / 8 * bitsPerSecond / sampleRate + padding;
}

int FrameHeader::sideInfoBytes() const
{
    if (isMpeg1())
        return isMono() ? 17 : 32;
    return isMono() ? 9 : 17;
}
