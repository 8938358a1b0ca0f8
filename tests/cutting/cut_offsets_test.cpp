#include "cutting/cut_offsets.h"
#include "cutting/file_bytes.h"
#include "mpeg/frame_map.h"
#include "playback/media_player.h"
#include "support/bytes_mid.h"
#include "support/player_loading.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/mp3_probe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The proportional offset a cut would take without a frame map: trunc(p × size / length).
qint64 proportionalOffset(qint64 positionMs, qint64 sourceFileSize, qint64 lengthMs)
{
    return qint64(double(positionMs) * double(sourceFileSize) / double(lengthMs));
}

TEST(CutOffsetAtMs, NoFramesGiveZero)
{
    const MediaPlayer player;
    EXPECT_EQ(cutOffsetAtMs(player.frameMap(), 0), 0);
    EXPECT_EQ(cutOffsetAtMs(FrameMap(), 123456), 0);
}

// Offsets are one-based; a negative position counts as the start, the end as the end.
TEST(CutOffsetAtMs, OneBasedFrameStarts)
{
    const FrameMap map({100, 517, 935, 1352}, 1770, 1152, 1105, 44100, 4 * 1152 - 1105 - 300);
    EXPECT_EQ(cutOffsetAtMs(map, -1), 101);
    EXPECT_EQ(cutOffsetAtMs(map, 0), 101);
    EXPECT_EQ(cutOffsetAtMs(map, 2), 518);
    EXPECT_EQ(cutOffsetAtMs(map, map.lengthMs()), 1771);
}

TEST(CutOffsetAtMs, PausedPositionMapsToTheFrameHoldingIt)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath("vbr.mp3")));
    ASSERT_TRUE(player.play(2500));
    ASSERT_TRUE(player.togglePause());
    const qint64 positionMs = player.position();
    ASSERT_GE(positionMs, 2500);

    const qint64 offset = cutOffsetAtMs(player.frameMap(), positionMs);

    EXPECT_EQ(offset, *frameOffsetAtMs(player, positionMs) + 1);
    EXPECT_TRUE(startsOnFrameHeader(fileContents(fixturePath("vbr.mp3")).mid(offset - 1, 4)));
}

struct MarkCase
{
    const char *fixture;
    qint64 startMs;
    qint64 endMs;
};

class CutBetweenMarks : public testing::TestWithParam<MarkCase>
{};

// The offsets the marks imply give a range that starts on a frame header, is what bytesMid of
// the whole file gives, and decodes to the marked span within one frame (1152 samples).
// An end mark of -1 stands for the very end of the file.
TEST_P(CutBetweenMarks, StartsOnAFrameAndLastsTheMarkedSpan)
{
    const MarkCase &c = GetParam();
    const QString source = fixturePath(c.fixture);
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, source));
    const qint64 endMs = c.endMs < 0 ? player.length() : c.endMs;

    const qint64 startOffset = *frameOffsetAtMs(player, c.startMs) + 1;
    const qint64 endOffset = *frameOffsetAtMs(player, endMs) + 1;
    ASSERT_GT(endOffset, startOffset);
    const std::optional<QByteArray> cut = readFileRange(QFile::encodeName(source), requestedRange(startOffset, endOffset - startOffset));
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, bytesMid(fileContents(source), startOffset, endOffset - startOffset));
    EXPECT_TRUE(startsOnFrameHeader(*cut));

    QTemporaryDir folder;
    const QString cutPath = folder.filePath("cut.mp3");
    ASSERT_TRUE(writeFileBytes(cutPath, *cut));
    const std::optional<double> cutMs = decodedLengthMs(cutPath);
    ASSERT_TRUE(cutMs);
    // A cut that runs to the last frame keeps what the encoder padded the audio with.
    double paddingMs = 0;
    if (c.endMs < 0)
        paddingMs = *decodedLengthMs(source, Gapless::Raw) - *decodedLengthMs(source);
    const double frameMs = 1152 * 1000.0 / 44100;
    EXPECT_NEAR(*cutMs, double(endMs - c.startMs) + paddingMs, frameMs) << c.fixture;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CutBetweenMarks,
                         testing::Values(MarkCase{"cbr.mp3", 1000, 3000}, MarkCase{"cbr.mp3", 0, 1500},
                                         MarkCase{"cbr.mp3", 2345, -1}, MarkCase{"vbr.mp3", 1200, 4100},
                                         MarkCase{"vbr.mp3", 0, -1}, MarkCase{"tagged.mp3", 500, 2500},
                                         MarkCase{"tagged.mp3", 0, 1000}));

TEST(CutBetweenMarks, TaggedFileCutStartsAfterTheTag)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath("tagged.mp3")));
    // The tag is the 10-byte header plus its syncsafe size; the picture in it is full of syncs.
    const QByteArray bytes = fileContents(fixturePath("tagged.mp3"));
    ASSERT_TRUE(bytes.startsWith("ID3"));
    const qint64 tagBytes = 10 + (qint64(bytes[6] & 0x7F) << 21) + (qint64(bytes[7] & 0x7F) << 14)
        + (qint64(bytes[8] & 0x7F) << 7) + qint64(bytes[9] & 0x7F);
    EXPECT_GE(*frameOffsetAtMs(player, 0), tagBytes);
    // The proportional rule would start a cut at 0 ms inside the tag, far from the audio.
    EXPECT_LT(proportionalOffset(0, bytes.size(), player.length()), tagBytes);
}

TEST(CutBetweenMarks, CbrWithoutTagsAgreesWithTheProportionalRuleWithinAFrame)
{
    MediaPlayer player;
    const QString source = fixturePath("cbr.mp3");
    ASSERT_TRUE(openAndWait(player, source));
    const qint64 size = QFile(source).size();
    const qint64 frameBytes = 418;
    // Lame's Info frame in front and the encoder delay shift the map by up to a frame each.
    for (qint64 positionMs : {500, 1500, 3000, 4500, 6000}) {
        const qint64 mapped = *frameOffsetAtMs(player, positionMs) + 1;
        const qint64 proportional = proportionalOffset(positionMs, size, player.length());
        EXPECT_LE(std::abs(mapped - proportional), 2 * frameBytes) << positionMs;
    }
}

TEST(FramesBetween, CountsTheFrameHeadersInsideTheCut)
{
    const FrameMap map({100, 517, 935, 1352}, 1770, 1152, 1105, 44100, 4 * 1152 - 1105 - 300);
    struct Case
    {
        qint64 startOffset, endOffset, frames;
    };
    const Case cases[] = {
        {101, 101, 0},                                              // both marks in one frame
        {101, 518, 1},                                              // adjacent frames
        {101, 936, 2}, {518, 1771, 3}, {101, 1771, 4}, {0, 518, 1}, // a start before the first frame counts from it
        {936, 518, 0},                                              // an end before the start holds nothing
        {102, 936, 1},                                              // a start past a header leaves that frame out
        {101, 935, 2},                                              // a frame cut short counts by its header
    };
    for (const Case &c : cases)
        EXPECT_EQ(framesBetween(map, c.startOffset, c.endOffset), c.frames) << c.startOffset << ".." << c.endOffset;
    EXPECT_EQ(framesBetween(FrameMap(), 0, 0), 0);
}

// The rule the save keeps, checked against libmpg123 itself: a cut of one frame decodes to nothing,
// a cut of two frames to sound, wherever in the file the frames lie.
TEST(FramesBetween, FewerThanTheAudibleFramesDecodeToNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *fixture : {"cbr.mp3", "vbr.mp3", "long205.mp3"}) {
        MediaPlayer player;
        const QString source = fixturePath(fixture);
        ASSERT_TRUE(openAndWait(player, source));
        const std::vector<qint64> &offsets = player.frameMap().frameOffsetsBytes();
        ASSERT_GT(offsets.size(), 40u);
        for (const size_t first : {size_t(0), size_t(1), offsets.size() / 2, offsets.size() - 3}) {
            for (const qint64 frames : {fewestAudibleFrames - 1, fewestAudibleFrames}) {
                const qint64 startOffset = offsets[first] + 1;
                const qint64 endOffset = offsets[first + size_t(frames)] + 1;
                ASSERT_EQ(framesBetween(player.frameMap(), startOffset, endOffset), frames);
                const std::optional<QByteArray> cut =
                    readFileRange(QFile::encodeName(source), requestedRange(startOffset, endOffset - startOffset));
                ASSERT_TRUE(cut);
                const QString cutPath = folder.filePath("cut.mp3");
                ASSERT_TRUE(writeFileBytes(cutPath, *cut));
                const qint64 samples = decodedSampleCount(cutPath);
                if (frames < fewestAudibleFrames)
                    EXPECT_EQ(samples, 0) << fixture << " frame " << first;
                else
                    EXPECT_GT(samples, 0) << fixture << " frames " << first << "+" << frames;
            }
        }
        // And the whole file decodes: the probe does hear what is there.
        EXPECT_GT(decodedSampleCount(source), 0) << fixture;
    }
}

} // namespace
