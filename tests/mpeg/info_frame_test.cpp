/*
 * Checks the Xing/Info frame builder against the Xing/Info frames that encoders wrote into fixture
 * files, and checks the CRC-16 it relies on. fieldsOf reads a built or found frame back into
 * InfoFields by fixed offsets after its side information, so the same reader judges both frames.
 * The fixture test rebuilds the encoder's frame from the decoder's frame map plus the delay and
 * padding read from the file, then compares field by field. The last test feeds a made-up stream
 * and checks clamping and the table of contents.
 */
#include "mpeg/frame_header.h"
#include "mpeg/info_frame.h"
#include "playback/mp3_decoder.h"

#include "support/file_contents.h"
#include "support/fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Reads `width` bytes starting at `at`, most significant first: bytes 01 02 give 0x0102 = 258. The
// caller must keep at + width within the view.
quint32 bigEndian(QByteArrayView bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

std::optional<FrameHeader> headerAt(QByteArrayView bytes, qint64 at)
{
    // An offset equal to the size is let through and gives an empty view to frameHeaderAt, so the
    // scan can reach the very end.
    if (at < 0 || at > bytes.size())
        return std::nullopt;
    return frameHeaderAt(QByteArrayView(bytes).sliced(at));
}

// The fields of a Xing/Info frame with a LAME tag, read by their layout.
struct InfoFields
{
    QByteArray kind; // "Xing" or "Info"
    quint32 frames = 0;
    quint32 bytes = 0;
    int delay = 0;
    int padding = 0;
    quint32 musicLength = 0;
    quint16 musicCrc = 0;
    quint16 tagCrc = 0;
    quint16 tagCrcComputed = 0;
};

// Expects a parsable header at offset 0. All offsets are counted from x, the end of the side
// information; the LAME part is taken to start 120 bytes after x.
InfoFields fieldsOf(QByteArrayView frame)
{
    const FrameHeader header = *headerAt(frame, 0);
    const qsizetype x = header.sideInfoOffset() + header.sideInfoBytes();
    InfoFields fields;
    fields.kind = frame.sliced(x, 4).toByteArray();
    fields.frames = bigEndian(frame, x + 8, 4);
    fields.bytes = bigEndian(frame, x + 12, 4);
    const qsizetype lame = x + 120;
    // Delay and padding share three bytes, twelve bits each: 0x0240F0 gives delay 0x024 = 36 and
    // padding 0x0F0 = 240.
    const quint32 delayPadding = bigEndian(frame, lame + 21, 3);
    fields.delay = int(delayPadding >> 12);
    fields.padding = int(delayPadding & 0xFFF);
    fields.musicLength = bigEndian(frame, lame + 28, 4);
    fields.musicCrc = quint16(bigEndian(frame, lame + 32, 2));
    fields.tagCrc = quint16(bigEndian(frame, lame + 34, 2));
    // The tag's CRC covers every byte of the frame before the CRC field itself, that is, the first
    // lame + 34 bytes.
    fields.tagCrcComputed = crc16(frame.first(lame + 34));
    return fields;
}

} // namespace

TEST(Crc16, MatchesTheCheckValueOfItsKind)
{
    // CRC-16 (polynomial 0x8005 reflected, from 0) of "123456789" is 0xBB3D.
    EXPECT_EQ(crc16("123456789"), 0xBB3D);
    // An empty input leaves the starting value, here 0.
    EXPECT_EQ(crc16(""), 0);
    // The second argument carries on from an earlier CRC, so two pieces give the CRC of the whole.
    EXPECT_EQ(crc16("56789", crc16("1234")), 0xBB3D);
    // Long runs, eight bytes at a time, agree with one byte at a time.
    QByteArray long_(1000, '\0');
    for (int i = 0; i < long_.size(); ++i)
        long_[i] = char(i * 7 + 3);
    quint16 byteAtATime = 0;
    for (const char byte : long_)
        byteAtATime = crc16(QByteArrayView(&byte, 1), byteAtATime);
    EXPECT_EQ(crc16(long_), byteAtATime);
    EXPECT_EQ(crc16("123456789123456789"), crc16("123456789", crc16("123456789")));
}

// Built for all the audio frames of a file that the encoder tagged itself, with the same delay and
// padding, the new frame says what the encoder's own Xing/Info frame says.
class InfoFrameLikeTheEncoders : public testing::TestWithParam<const char *>
{};

TEST_P(InfoFrameLikeTheEncoders, FieldsAndCrcsAgree)
{
    const QString path = fixturePath(QString::fromLatin1(GetParam()));
    const QByteArray file = fileContents(path);
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(QFile::encodeName(path))) << GetParam();
    const FrameMap &map = decoder.frameMap();
    const std::vector<qint64> &offsets = map.frameOffsetsBytes();
    const qint64 firstAudio = offsets.front();
    // The encoder's frame is the frame before the first audio frame.
    qint64 encoderFrameAt = firstAudio;
    // Tries every byte offset before the first audio frame for a header whose frame ends exactly
    // where audio begins. If none fits, encoderFrameAt stays at firstAudio and the next assertion
    // fails.
    for (qint64 at = 0; at < firstAudio; ++at) {
        const std::optional<FrameHeader> header = headerAt(file, at);
        if (header && at + header->frameBytes() == firstAudio) {
            encoderFrameAt = at;
            break;
        }
    }
    ASSERT_LT(encoderFrameAt, firstAudio);
    const QByteArrayView encoderFrame = QByteArrayView(file).sliced(encoderFrameAt, firstAudio - encoderFrameAt);
    ASSERT_TRUE(isInfoFrame(encoderFrame));
    const InfoFields expected = fieldsOf(encoderFrame);
    ASSERT_EQ(expected.tagCrc, expected.tagCrcComputed) << "the encoder's tag CRC covers the frame up to it";

    InfoFrameRequest request;
    request.audioHeader = *headerAt(file, firstAudio);
    for (size_t i = 0; i < offsets.size(); ++i)
        request.frameSizesBytes.push_back((i + 1 < offsets.size() ? offsets[i + 1] : map.endOffsetBytes()) - offsets[i]);
    request.encoderDelaySamples = expected.delay;
    request.paddingSamples = expected.padding;
    // The music CRC covers only the audio frames, from the first one to the map's end.
    request.musicCrc = crc16(QByteArrayView(file).sliced(firstAudio, map.endOffsetBytes() - firstAudio));
    request.sourceLameTag = lameTagOf(encoderFrame);
    const QByteArray built = buildInfoFrame(request);
    const InfoFields actual = fieldsOf(built);

    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.frames, expected.frames);
    EXPECT_EQ(actual.delay, expected.delay);
    EXPECT_EQ(actual.padding, expected.padding);
    EXPECT_EQ(actual.musicCrc, expected.musicCrc);
    EXPECT_EQ(actual.tagCrc, actual.tagCrcComputed);
    // Byte counts include the frame itself, whose size may differ from the encoder's.
    const qint64 sizeDifference = qint64(built.size()) - encoderFrame.size();
    EXPECT_EQ(qint64(actual.bytes), qint64(expected.bytes) + sizeDifference);
    EXPECT_EQ(qint64(actual.musicLength), qint64(expected.musicLength) + sizeDifference);
    const FrameHeader builtHeader = *headerAt(built, 0);
    EXPECT_EQ(builtHeader.versionBits, request.audioHeader.versionBits);
    EXPECT_EQ(builtHeader.sampleRate, request.audioHeader.sampleRate);
    EXPECT_EQ(builtHeader.channelModeBits, request.audioHeader.channelModeBits);
    EXPECT_EQ(built.size(), builtHeader.frameBytes());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InfoFrameLikeTheEncoders,
                         testing::Values("cut_cbr_tagged.mp3", "cut_vbr.mp3", "cut_mono.mp3", "cut_mpeg2.mp3",
                                         "cut_mpeg25.mp3"));

TEST(InfoFrame, TableOfContentsRisesWithTheFramesAndFieldsAreClamped)
{
    InfoFrameRequest request;
    // 100 frames of 100 bytes, then 100 of 300, so the audio is 40000 bytes and the small frames
    // are its first quarter.
    request.audioHeader = *parseFrameHeader(std::array<std::uint8_t, 4>{0xFF, 0xFB, 0x50, 0xC4}); // 64 kbps mono
    for (int i = 0; i < 200; ++i)
        request.frameSizesBytes.push_back(i < 100 ? 100 : 300);
    // Both values are out of range: the delay is expected to be cut to maxGaplessSamples and the
    // negative padding raised to 0.
    request.encoderDelaySamples = 9000;
    request.paddingSamples = -3;
    const QByteArray frame = buildInfoFrame(request);
    const InfoFields fields = fieldsOf(frame);
    EXPECT_EQ(fields.kind, "Xing");
    EXPECT_EQ(fields.frames, 200u);
    EXPECT_EQ(fields.bytes, quint32(frame.size() + 100 * 100 + 100 * 300));
    EXPECT_EQ(fields.delay, maxGaplessSamples);
    EXPECT_EQ(fields.padding, 0);
    EXPECT_EQ(fields.tagCrc, fields.tagCrcComputed);
    // The table follows the byte count, 16 bytes after x as fieldsOf lays them out, and x is 4 +
    // 17 for this header.
    const qsizetype toc = 4 + 17 + 16;
    // Entry 0 points past the Info frame itself, so it is its own size over the total bytes,
    // scaled to 256.
    EXPECT_EQ(std::uint8_t(frame[toc]), frame.size() * 256 / fields.bytes);
    // Half the frames hold a quarter of the audio bytes.
    EXPECT_EQ(std::uint8_t(frame[toc + 50]), (frame.size() + 100 * 100) * 256 / fields.bytes);
    // Entries only rise over the first half.
    for (int i = 1; i < 100; ++i)
        EXPECT_LE(std::uint8_t(frame[toc + i - 1]), std::uint8_t(frame[toc + i])) << i;
}
