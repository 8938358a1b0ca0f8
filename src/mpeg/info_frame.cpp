#include "mpeg/info_frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int xingFieldsBytes = 4 + 4 + 4 + 4 + 100 + 4; // tag, flags, frames, bytes, TOC, quality
constexpr int lameTagBytes = 36;
constexpr quint32 xingFlagsAll = 0x0F;                   // frames, bytes, TOC and quality present
// Offsets in the LAME tag.
constexpr int lameDelayPaddingAt = 21;
constexpr int lameReplayGainAt = 11; // 8 bytes of peak and gains that described the whole source
constexpr int lameMp3GainAt = 25;
constexpr int lameMusicLengthAt = 28;
constexpr int lameMusicCrcAt = 32;
constexpr int lameTagCrcAt = 34;

// Where the Xing header would begin in `frame`, when the frame can hold one.
std::optional<qsizetype> xingOffset(QByteArrayView frame)
{
    const std::optional<FrameHeader> header = frameHeaderAt(frame);
    if (!header || header->layer != 3)
        return std::nullopt;
    return qsizetype(header->sideInfoOffset() + header->sideInfoBytes());
}

void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

quint32 readBigEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

// The smallest bitrate whose frame holds `neededBytes`, preferring the stream's own so that a
// player that reads the first frame's bitrate of a CBR stream still gets it right.
FrameHeader infoFrameHeader(const FrameHeader &audio, int neededBytes)
{
    FrameHeader header = audio;
    header.layer = 3;
    header.padded = false;
    header.crcProtected = false;
    if (header.frameBytes() >= neededBytes)
        return header;
    for (int index = 1; index < 15; ++index) {
        header.bitrateIndex = index;
        header.bitsPerSecond = bitsPerSecondAt(header, index);
        if (header.frameBytes() >= neededBytes)
            return header;
    }
    return header; // the largest frame; every rate's largest frame holds the tag
}

QByteArray headerBytes(const FrameHeader &header)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(0xFF);
    // Sync, version, layer III, no CRC.
    bytes[1] = char(0xE0 | (header.versionBits << 3) | (1 << 1) | 1);
    bytes[2] = char((header.bitrateIndex << 4) | (header.sampleRateIndex << 2));
    // The audio's channel mode; no mode extension, emphasis or flags.
    bytes[3] = char(header.channelModeBits << 6);
    return bytes;
}

} // namespace

quint16 crc16(QByteArrayView bytes, quint16 crc)
{
    // The music CRC runs over every byte of a cut, so eight bytes go through at a time ("slicing by
    // 8"): table k gives the CRC of a byte followed by k zero bytes.
    static constexpr std::array<std::array<quint16, 256>, 8> tables = [] {
        std::array<std::array<quint16, 256>, 8> t{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned value = byte;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xA001 : value >> 1;
            t[0][byte] = quint16(value);
        }
        for (size_t k = 1; k < t.size(); ++k)
            for (size_t byte = 0; byte < 256; ++byte)
                t[k][byte] = quint16((t[k - 1][byte] >> 8) ^ t[0][t[k - 1][byte] & 0xFF]);
        return t;
    }();
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    qsizetype left = bytes.size();
    for (; left >= 8; left -= 8, data += 8) {
        crc = quint16(tables[7][(crc ^ data[0]) & 0xFF] ^ tables[6][((crc >> 8) ^ data[1]) & 0xFF]
                      ^ tables[5][data[2]] ^ tables[4][data[3]] ^ tables[3][data[4]] ^ tables[2][data[5]]
                      ^ tables[1][data[6]] ^ tables[0][data[7]]);
    }
    for (; left > 0; --left, ++data)
        crc = quint16((crc >> 8) ^ tables[0][(crc ^ *data) & 0xFF]);
    return crc;
}

bool isInfoFrame(QByteArrayView frame)
{
    const std::optional<qsizetype> at = xingOffset(frame);
    if (!at || frame.size() < *at + 4)
        return false;
    const QByteArrayView tag = frame.sliced(*at, 4);
    return tag == "Xing" || tag == "Info";
}

std::optional<LameTagBytes> lameTagOf(QByteArrayView frame)
{
    if (!isInfoFrame(frame))
        return std::nullopt;
    const qsizetype at = *xingOffset(frame);
    if (frame.size() < at + 8)
        return std::nullopt;
    const quint32 flags = readBigEndian32(frame, at + 4);
    qsizetype lameAt = at + 8;
    lameAt += (flags & 1) ? 4 : 0;
    lameAt += (flags & 2) ? 4 : 0;
    lameAt += (flags & 4) ? 100 : 0;
    lameAt += (flags & 8) ? 4 : 0;
    if (frame.size() < lameAt + lameTagBytes)
        return std::nullopt;
    LameTagBytes tag{};
    std::copy_n(reinterpret_cast<const std::uint8_t *>(frame.data()) + lameAt, lameTagBytes, tag.begin());
    return tag;
}

QByteArray buildInfoFrame(const InfoFrameRequest &request)
{
    const FrameHeader &audio = request.audioHeader;
    FrameHeader probe = audio;
    probe.crcProtected = false;
    const int xingAt = probe.sideInfoOffset() + probe.sideInfoBytes();
    const FrameHeader header = infoFrameHeader(audio, xingAt + xingFieldsBytes + lameTagBytes);

    QByteArray frame(header.frameBytes(), '\0');
    frame.replace(0, 4, headerBytes(header));

    const auto &sizes = request.frameSizesBytes;
    const bool variable = std::adjacent_find(sizes.begin(), sizes.end(), [](qint64 a, qint64 b) {
                              return std::abs(a - b) > 1; // a padding byte is no change of bitrate
                          }) != sizes.end();
    qint64 audioBytes = 0;
    for (const qint64 size : sizes)
        audioBytes += size;
    const qint64 streamBytes = frame.size() + audioBytes;
    const qint64 frames = qint64(sizes.size());

    qsizetype at = xingAt;
    frame.replace(at, 4, variable ? "Xing" : "Info");
    putBigEndian(frame, at + 4, xingFlagsAll, 4);
    putBigEndian(frame, at + 8, quint32(frames), 4);
    putBigEndian(frame, at + 12, quint32(streamBytes), 4);
    // Entry i: where the frame at i % of the frames starts, as a fraction of the stream's bytes in
    // 256ths, counted from this frame.
    std::vector<qint64> starts(sizes.size());
    qint64 position = frame.size();
    for (size_t i = 0; i < sizes.size(); ++i) {
        starts[i] = position;
        position += sizes[i];
    }
    for (int i = 0; i < 100; ++i) {
        const size_t index = size_t(qint64(i) * frames / 100);
        const qint64 start = index < starts.size() ? starts[index] : streamBytes;
        frame[at + 16 + i] = char(std::min<qint64>(255, start * 256 / std::max<qint64>(1, streamBytes)));
    }
    putBigEndian(frame, at + 116, 0, 4); // quality: unknown
    at += xingFieldsBytes;

    if (request.sourceLameTag) {
        for (int i = 0; i < lameTagBytes; ++i)
            frame[at + i] = char((*request.sourceLameTag)[size_t(i)]);
    } else {
        // The layout is LAME's; the method nibble says CBR (1) or VBR (4).
        frame.replace(at, 9, "LAME     ");
        frame[at + 9] = char(variable ? 4 : 1);
    }
    for (int i = lameReplayGainAt; i < lameReplayGainAt + 8; ++i)
        frame[at + i] = '\0';
    frame[at + lameMp3GainAt] = '\0';
    const int delay = std::clamp(request.encoderDelaySamples, 0, maxGaplessSamples);
    const int padding = std::clamp(request.paddingSamples, 0, maxGaplessSamples);
    putBigEndian(frame, at + lameDelayPaddingAt, quint32((delay << 12) | padding), 3);
    putBigEndian(frame, at + lameMusicLengthAt, quint32(streamBytes), 4);
    putBigEndian(frame, at + lameMusicCrcAt, request.musicCrc, 2);
    putBigEndian(frame, at + lameTagCrcAt, crc16(QByteArrayView(frame).first(at + lameTagCrcAt)), 2);
    return frame;
}
