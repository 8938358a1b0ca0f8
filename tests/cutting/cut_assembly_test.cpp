#include "cutting/cut_assembly.h"
#include "cutting/decoded_length.h"
#include "cutting/file_bytes.h"
#include "cutting/id3_tags.h"
#include "mpeg/frame_header.h"
#include "mpeg/info_frame.h"
#include "playback/mp3_decoder.h"

#include "support/ffprobe.h"
#include "support/file_contents.h"
#include "support/fixture_manifest.h"
#include "support/mp3_probe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cmath>

namespace {

struct Source
{
    const char *name;
    bool mpeg1;            // the samples agree on MPEG-1; on MPEG-2/2.5 decoders round differently
    bool gaplessSource;    // the source tells its encoder delay, so a cut from 0 starts where it does
    bool tagged;           // ID3v2 with a cover and TLEN, and ID3v1
    // The 12-bit delay can drop the lead-in and the start frame's samples before a mark: not where
    // the reservoir reaches back deep enough that libmpg123 needs four frames or more before the
    // start (these MPEG-1 files, whose noisy channel keeps the reservoir full).
    bool midTrimFits;
};

const Source sources[] = {
    {"cut_cbr_tagged.mp3", true, true, true, false},  {"cut_vbr.mp3", true, true, false, false},
    {"cut_vbr_no_xing.mp3", true, false, false, false}, {"cut_mpeg2.mp3", false, true, false, true},
    {"cut_mpeg25.mp3", false, true, false, true},      {"cut_mono.mp3", true, true, false, false},
    {"cut_crc.mp3", true, true, false, false},
};

struct Marks
{
    const char *what;
    qint64 startMs;
    qint64 endMs; // past the length: to the end
};

const Marks marks[] = {{"from_0", 0, 1500}, {"mid_to_mid", 1234, 2345}, {"mid_to_end", 987, 1'000'000}};

struct CutCase
{
    Source source;
    Marks marks;
};

std::vector<CutCase> allCases()
{
    std::vector<CutCase> cases;
    for (const Source &source : sources)
        for (const Marks &m : marks)
            cases.push_back({source, m});
    return cases;
}

std::optional<FrameHeader> headerAt(const QByteArray &bytes, qint64 at)
{
    if (at < 0 || at > bytes.size())
        return std::nullopt;
    return frameHeaderAt(QByteArrayView(bytes).sliced(at));
}

quint32 bigEndian32(const QByteArray &bytes, qint64 at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

double rms(const std::vector<qint16> &samples, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<size_t>(1, count)));
}

class CutOfFixture : public testing::TestWithParam<CutCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_sourcePath = fixturePath(QString::fromLatin1(GetParam().source.name));
        m_source = fileContents(m_sourcePath);
        ASSERT_FALSE(m_source.isEmpty());
        ASSERT_TRUE(m_decoder.open(QFile::encodeName(m_sourcePath)));
    }

    QTemporaryDir m_folder;
    QString m_sourcePath;
    QByteArray m_source;
    Mp3Decoder m_decoder;
};

TEST_P(CutOfFixture, DecodesToTheMarkedSpanWithItsTagsAndTrueLength)
{
    const CutCase &c = GetParam();
    const FrameMap &map = m_decoder.frameMap();
    const std::optional<AssembledCut> cut = assembleCut(QFile::encodeName(m_sourcePath), map, c.marks.startMs, c.marks.endMs);
    ASSERT_TRUE(cut);
    const QString cutPath = m_folder.filePath(QStringLiteral("cut.mp3"));
    ASSERT_TRUE(writeFileBytes(cutPath, cut->bytes));

    // The tags: the source's ID3v2 (without the whole song's length) in front, its ID3v1 behind.
    const qint64 sourceTag = id3v2TagBytes(m_source);
    const qint64 cutTag = id3v2TagBytes(cut->bytes);
    const bool sourceHasId3v1 = isId3v1Tag(QByteArrayView(m_source).last(id3v1TagBytes));
    EXPECT_EQ(sourceTag > 0, c.source.tagged);
    EXPECT_EQ(cutTag > 0, c.source.tagged);
    EXPECT_EQ(isId3v1Tag(QByteArrayView(cut->bytes).last(id3v1TagBytes)), sourceHasId3v1);
    if (sourceHasId3v1) {
        EXPECT_EQ(cut->bytes.last(id3v1TagBytes), m_source.last(id3v1TagBytes));
    }
    if (c.source.tagged) {
        TagLib::MPEG::File tagged(QFile::encodeName(cutPath).constData());
        TagLib::ID3v2::Tag *tag = tagged.ID3v2Tag();
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->title(), "Cut Title");
        EXPECT_EQ(tag->artist(), "Cut Artist");
        EXPECT_EQ(tag->album(), "Cut Album");
        const TagLib::ID3v2::FrameList pictures = tag->frameListMap()["APIC"];
        ASSERT_EQ(pictures.size(), 1u);
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->picture().startsWith("\x89PNG"));
        EXPECT_FALSE(tag->frameListMap().contains("TLEN")) << "the song's length would lie about the cut";
        EXPECT_TRUE(m_source.first(sourceTag).contains("TLEN"));
    }

    // The audio: a contiguous, unchanged run of the source's frames that covers the marks.
    const std::optional<FrameHeader> infoHeader = headerAt(cut->bytes, cutTag);
    ASSERT_TRUE(infoHeader);
    const qint64 audioFrom = cutTag + infoHeader->frameBytes();
    const qint64 audioBytes = cut->bytes.size() - audioFrom - (sourceHasId3v1 ? id3v1TagBytes : 0);
    EXPECT_EQ(cut->bytes.mid(audioFrom, audioBytes), m_source.mid(cut->sourceAudio.beginIndex, cut->sourceAudio.count));
    ASSERT_EQ(audioBytes, cut->sourceAudio.count);
    const std::vector<qint64> &offsets = map.frameOffsetsBytes();
    const auto firstFrame = std::find(offsets.begin(), offsets.end(), cut->sourceAudio.beginIndex);
    ASSERT_NE(firstFrame, offsets.end()) << "the cut begins on a frame of the source";
    EXPECT_LE(cut->sourceAudio.beginIndex, map.offsetAtMs(c.marks.startMs));
    EXPECT_GE(cut->sourceAudio.endIndex(), map.offsetAtMs(c.marks.endMs));
    qint64 frames = 0;
    for (qint64 at = audioFrom; at < audioFrom + audioBytes; ++frames) {
        const std::optional<FrameHeader> header = headerAt(cut->bytes, at);
        ASSERT_TRUE(header) << "no frame at " << at;
        at += header->frameBytes();
        ASSERT_LE(at, audioFrom + audioBytes) << "the last frame is whole";
    }

    // The Xing/Info frame counts the cut's frames and bytes.
    const QByteArray infoFrame = cut->bytes.mid(cutTag, infoHeader->frameBytes());
    ASSERT_TRUE(isInfoFrame(infoFrame));
    const qint64 xing = infoHeader->sideInfoOffset() + infoHeader->sideInfoBytes();
    EXPECT_EQ(bigEndian32(infoFrame, xing + 8), quint32(frames));
    EXPECT_EQ(bigEndian32(infoFrame, xing + 12), quint32(infoFrame.size() + audioBytes));

    // Decoded gaplessly, the cut is the source's decoded samples over the marks, to the sample.
    const DecodedPcm source = decodedPcm(m_sourcePath);
    const DecodedPcm decoded = decodedPcm(cutPath);
    ASSERT_GT(decoded.channels, 0);
    const qint64 rate = map.sampleRate();
    const qint64 startSample = c.marks.startMs * rate / 1000;
    const qint64 endSample = std::min(c.marks.endMs * rate / 1000, map.lengthSamples());
    const bool exact = c.marks.startMs == 0 ? c.source.gaplessSource : c.source.midTrimFits;
    const qint64 decodedSamples = qint64(decoded.samples.size()) / decoded.channels;
    if (exact) {
        EXPECT_EQ(cut->toleranceSamples, 0);
        EXPECT_EQ(cut->firstSourceSample, startSample);
        EXPECT_EQ(decodedSamples, endSample - startSample);
    } else {
        // From a frame boundary within a frame of the mark, or, where the lead-in is longer than
        // the delay can drop, from one of the few frames before it.
        EXPECT_GE(cut->toleranceSamples, map.samplesPerFrame());
        EXPECT_LE(cut->toleranceSamples, 4 * map.samplesPerFrame());
        EXPECT_LE(std::abs(startSample - cut->firstSourceSample), cut->toleranceSamples);
        EXPECT_LE(std::abs(decodedSamples - (endSample - startSample)), cut->toleranceSamples);
    }
    EXPECT_EQ(decodedLengthSamples(cutPath), cut->lengthSamples);
    const size_t from = size_t(cut->firstSourceSample * decoded.channels);
    ASSERT_LE(from + decoded.samples.size(), source.samples.size());
    const std::vector<qint16> expected(source.samples.begin() + qsizetype(from),
                                       source.samples.begin() + qsizetype(from + decoded.samples.size()));
    if (c.source.mpeg1) {
        // The same samples, but for libmpg123's own rounding: its synthesis window turns through a
        // ring of 16 slots, 36 slots a frame, so a stream that starts a few frames before the mark
        // sums the same products in another order than one decoded from the file's start, and a
        // sample may come out one step apart (about −90 dBFS).
        int largestDifference = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            largestDifference = std::max(largestDifference, std::abs(int(decoded.samples[i]) - int(expected[i])));
        EXPECT_LE(largestDifference, 1) << "the source's samples on MPEG-1";
    } else {
        std::vector<qint16> difference(expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            difference[i] = qint16(std::clamp(int(decoded.samples[i]) - int(expected[i]), -32768, 32767));
        const double differenceDb = 20 * std::log10(std::max(1e-9, rms(difference, 0, difference.size()) / 32768));
        EXPECT_LT(differenceDb, -40.0);
    }
    // No hole: the first 10 ms sound as loud as the source's do there. (A source that does not
    // tell its encoder delay begins with that delay's silence, which a cut from 0 keeps in part.)
    if (c.marks.startMs > 0 || c.source.gaplessSource) {
        const size_t firstTenMs = size_t(rate / 100 * decoded.channels);
        EXPECT_GT(rms(source.samples, from, firstTenMs), 1000.0);
        EXPECT_GT(rms(decoded.samples, 0, firstTenMs), 0.5 * rms(source.samples, from, firstTenMs));
    }

    // A player that reads the length without decoding gets it right.
    const std::optional<Probed> probed = ffprobe(cutPath);
    ASSERT_TRUE(probed);
    const double markedSeconds = double(endSample - startSample) / double(rate);
    EXPECT_NEAR(probed->durationSeconds - probed->startSeconds, markedSeconds, 0.15);
    // On MPEG-1 even the delay and padding that ffmpeg leaves in the duration stay within that,
    // where the cut could be trimmed to the sample.
    if (c.source.mpeg1 && cut->toleranceSamples == 0) {
        EXPECT_NEAR(probed->durationSeconds, markedSeconds, 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CutOfFixture, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<CutCase> &param) {
                             QString name = QString::fromLatin1(param.param.source.name);
                             name.chop(4);
                             return (name + "_" + QString::fromLatin1(param.param.marks.what)).toStdString();
                         });

TEST(CutAssembly, NothingForAFileThatNoLongerHoldsTheFrames)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("song.mp3"));
    const QByteArray bytes = fileContents(fixturePath(QStringLiteral("cut_vbr.mp3")));
    ASSERT_TRUE(writeFileBytes(path, bytes));
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(QFile::encodeName(path)));
    const FrameMap map = decoder.frameMap();
    EXPECT_TRUE(assembleCut(QFile::encodeName(path), map, 100, 900));
    EXPECT_FALSE(assembleCut(QFile::encodeName(path), map, 900, 900)) << "marks that hold nothing";
    ASSERT_TRUE(writeFileBytes(path, bytes.left(bytes.size() / 5))); // ends before 900 ms
    EXPECT_FALSE(assembleCut(QFile::encodeName(path), map, 100, 900));
    EXPECT_FALSE(assembleCut(QFile::encodeName(folder.filePath(QStringLiteral("gone.mp3"))), map, 100, 900));
    EXPECT_FALSE(assembleCut(QFile::encodeName(path), FrameMap(), 100, 900));
}

} // namespace

namespace {

// The check made after a save: the written cut decodes to the marked length, and one that lost its
// last frame on the way does not.
TEST(WrittenCutCheck, AcceptsTheCutAndRefusesOneThatLostAFrame)
{
    QTemporaryDir folder;
    const QString source = fixturePath(QStringLiteral("cut_vbr.mp3"));
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(QFile::encodeName(source)));
    const std::optional<AssembledCut> cut = assembleCut(QFile::encodeName(source), decoder.frameMap(), 500, 2500);
    ASSERT_TRUE(cut);
    const QString whole = folder.filePath(QStringLiteral("whole.mp3"));
    const QString short_ = folder.filePath(QStringLiteral("short.mp3"));
    ASSERT_TRUE(writeFileBytes(whole, cut->bytes));
    const std::vector<qint64> &offsets = decoder.frameMap().frameOffsetsBytes();
    const auto lastFrame = std::lower_bound(offsets.begin(), offsets.end(), cut->sourceAudio.endIndex()) - 1;
    const qint64 lastFrameBytes = cut->sourceAudio.endIndex() - *lastFrame;
    ASSERT_GT(lastFrameBytes, 0);
    ASSERT_TRUE(writeFileBytes(short_, cut->bytes.chopped(lastFrameBytes)));
    EXPECT_TRUE(decodesAsAssembled(whole, *cut));
    EXPECT_FALSE(decodesAsAssembled(short_, *cut));
    EXPECT_FALSE(decodesAsAssembled(folder.filePath(QStringLiteral("gone.mp3")), *cut));
}

} // namespace
