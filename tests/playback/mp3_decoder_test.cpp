#include "playback/mp3_decoder.h"

#include "support/bytes_read.h"
#include "support/fixtures.h"
#include "support/long_mp3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

struct BadInput
{
    const char *name;
    OpenFailure failure;
};

class OpeningAgain : public ::testing::TestWithParam<BadInput>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.mp3")));
        ASSERT_EQ(mkfifo(QFile::encodeName(m_folder.filePath(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);
        // A socket, as a program that listens on one leaves it in the file system.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(m_folder.filePath(QStringLiteral("socket.mp3")));
        ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_socket, 0);
        ASSERT_EQ(bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        const QString locked = m_folder.filePath(QStringLiteral("locked.mp3"));
        ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("cbr.mp3")), locked));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    }
    void TearDown() override
    {
        if (m_socket >= 0)
            close(m_socket);
    }

    // Fixtures by name; the folder, the pipe and a missing file live in the test's own folder.
    QString pathOf(const QString &name) const
    {
        if (name == QLatin1String("device"))
            return QStringLiteral("/dev/null");
        if (name == QLatin1String("inside_a_file.mp3"))
            return fixturePath(QStringLiteral("cbr.mp3/inside.mp3"));
        if (QFileInfo::exists(fixturePath(name)))
            return fixturePath(name);
        return m_folder.filePath(name);
    }

    QTemporaryDir m_folder;
    int m_socket = -1;
};

// A failed open leaves nothing of the file opened before it, says why it failed, and the same
// decoder opens a good file again afterwards. A named pipe is refused without waiting for a writer.
TEST_P(OpeningAgain, AfterAFailureNothingOfTheOldFileRemains)
{
    if (GetParam().failure == OpenFailure::NoPermission && geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(QFile::encodeName(fixturePath(QStringLiteral("cbr.mp3")))));
    ASSERT_GT(decoder.lengthSamples(), 0);
    EXPECT_EQ(decoder.openFailure(), OpenFailure::None);

    EXPECT_FALSE(decoder.open(QFile::encodeName(pathOf(QString::fromLatin1(GetParam().name)))));
    EXPECT_EQ(decoder.openFailure(), GetParam().failure);
    EXPECT_EQ(decoder.lengthSamples(), 0);
    EXPECT_EQ(decoder.lengthMs(), 0);
    EXPECT_EQ(decoder.sampleRate(), 0);
    EXPECT_EQ(decoder.channels(), 0);
    EXPECT_TRUE(decoder.frameMap().isEmpty());
    EXPECT_TRUE(decoder.atEnd());
    char pcm[4096];
    EXPECT_EQ(decoder.read(pcm, sizeof pcm), 0);
    EXPECT_FALSE(decoder.seekToSample(0));

    ASSERT_TRUE(decoder.open(QFile::encodeName(fixturePath(QStringLiteral("vbr.mp3")))));
    EXPECT_EQ(decoder.openFailure(), OpenFailure::None);
    EXPECT_GT(decoder.lengthSamples(), 0);
    EXPECT_FALSE(decoder.frameMap().isEmpty());
    EXPECT_GT(decoder.read(pcm, sizeof pcm), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OpeningAgain,
                         ::testing::Values(BadInput{"not_mp3.mp3", OpenFailure::NotMp3},
                                           BadInput{"empty.mp3", OpenFailure::Empty},
                                           BadInput{"missing.mp3", OpenFailure::NotFound},
                                           BadInput{"inside_a_file.mp3", OpenFailure::NotFound},
                                           BadInput{"folder.mp3", OpenFailure::Folder},
                                           BadInput{"locked.mp3", OpenFailure::NoPermission},
                                           BadInput{"pipe.mp3", OpenFailure::NotRegular},
                                           BadInput{"socket.mp3", OpenFailure::NotRegular},
                                           BadInput{"device", OpenFailure::NotRegular}),
                         [](const ::testing::TestParamInfo<BadInput> &input) {
                             return std::string(input.param.name).substr(0, std::string(input.param.name).find('.'));
                         });

// Decodes whole sample frames until `bytes` are filled or the stream ends.
QByteArray decode(Mp3Decoder &decoder, qint64 bytes)
{
    QByteArray pcm(bytes, '\0');
    qint64 filled = 0;
    while (filled < bytes) {
        const qint64 got = decoder.read(pcm.data() + filled, bytes - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    pcm.truncate(filled);
    return pcm;
}

// Long files, made once for the suite: far more frames than libmpg123's seek index keeps.
class LongMp3 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_tenMinutesFrames = writeLongMp3(tenMinutesPath(), 100);
        s_fortyMinutesFrames = writeLongMp3(fortyMinutesPath(), 400);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_GT(s_tenMinutesFrames, 0);
        ASSERT_GT(s_fortyMinutesFrames, 0);
    }

    static QString tenMinutesPath() { return s_folder->filePath(QStringLiteral("ten_minutes.mp3")); }
    static QString fortyMinutesPath() { return s_folder->filePath(QStringLiteral("forty_minutes.mp3")); }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline qint64 s_tenMinutesFrames = 0;
    static inline qint64 s_fortyMinutesFrames = 0;
};

} // namespace

// Every frame is in the map, in order, each where the one before it ends, and the length counts
// them all: the scan lost nothing on the way through a long file.
TEST_F(LongMp3, FrameMapHoldsEveryFrame)
{
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(QFile::encodeName(fortyMinutesPath())));
    const QByteArray bytes = fileContents(fortyMinutesPath());
    const std::vector<qint64> &offsets = decoder.frameMap().frameOffsetsBytes();
    ASSERT_EQ(qint64(offsets.size()), s_fortyMinutesFrames);
    EXPECT_EQ(offsets.front(), 0);
    for (size_t i = 1; i < offsets.size(); ++i) {
        const qint64 frameBytes = offsets[i] - offsets[i - 1];
        ASSERT_EQ(countMpegFrames(bytes.mid(offsets[i - 1], frameBytes)), 1) << "frame " << i - 1;
    }
    EXPECT_EQ(countMpegFrames(bytes.mid(offsets.back())), 1);
    EXPECT_EQ(decoder.frameMap().endOffsetBytes(), bytes.size());
    // Without an Info frame nothing is trimmed: every frame's 1152 samples count.
    EXPECT_EQ(decoder.lengthSamples(), s_fortyMinutesFrames * 1152);
}

// A seek anywhere gives the very samples that decoding straight through gives there.
TEST_F(LongMp3, SeeksAreSampleExact)
{
    Mp3Decoder seeking;
    Mp3Decoder straight;
    ASSERT_TRUE(seeking.open(QFile::encodeName(tenMinutesPath())));
    ASSERT_TRUE(straight.open(QFile::encodeName(tenMinutesPath())));
    const qint64 length = seeking.lengthSamples();
    const int frameBytes = seeking.bytesPerSampleFrame();
    const qint64 comparedBytes = 2000 * frameBytes;
    qint64 straightAt = 0; // the targets ascend, so decoding straight through only goes forward
    // The start, the last sample of a frame, the first of another, and places all over the file.
    for (const qint64 target : {qint64(0), qint64(2 * 1152 - 1), qint64(4 * 1152), length / 7 + 333, length / 3,
                                length / 2 + 1, length * 5 / 6 + 577, length - 2000}) {
        ASSERT_TRUE(seeking.seekToSample(target)) << target;
        const QByteArray afterSeek = decode(seeking, comparedBytes);
        straightAt += decode(straight, (target - straightAt) * frameBytes).size() / frameBytes;
        ASSERT_EQ(straightAt, target);
        const QByteArray straightThrough = decode(straight, comparedBytes);
        straightAt += straightThrough.size() / frameBytes;
        ASSERT_EQ(afterSeek.size(), comparedBytes) << target;
        EXPECT_TRUE(afterSeek == straightThrough) << "the samples after a seek to " << target << " differ";
    }
}

// A cancel that comes before the open has even begun still counts, and for every open after it.
TEST(Mp3DecoderCancel, ACancelledDecoderOpensNothing)
{
    Mp3Decoder decoder;
    decoder.cancelOpen();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(decoder.open(QFile::encodeName(fixturePath(QStringLiteral("cbr.mp3")))));
        EXPECT_EQ(decoder.openFailure(), OpenFailure::Unreadable);
        EXPECT_EQ(decoder.lengthSamples(), 0);
        EXPECT_TRUE(decoder.frameMap().isEmpty());
    }
}

// A cancel from another thread stops the scan at its next read: the open fails long before the
// file has been read through.
TEST_F(LongMp3, CancelStopsARunningScan)
{
    const qint64 fileBytes = QFileInfo(fortyMinutesPath()).size();
    ASSERT_GE(bytesReadByThisProcess(), 0);
    // A busy machine may hold this thread back until the scan is nearly done; such a try proves
    // nothing, so it is made again.
    for (int tries = 0; tries < 5; ++tries) {
        const qint64 startBytes = bytesReadByThisProcess();
        Mp3Decoder decoder;
        bool opened = true;
        std::thread scan([&] { opened = decoder.open(QFile::encodeName(fortyMinutesPath())); });
        qint64 cancelledAtBytes = 0;
        while ((cancelledAtBytes = bytesReadByThisProcess() - startBytes) < 1024 * 1024)
            std::this_thread::yield();
        decoder.cancelOpen();
        scan.join();
        if (cancelledAtBytes >= fileBytes / 2 && tries < 4)
            continue;
        EXPECT_FALSE(opened);
        EXPECT_EQ(decoder.openFailure(), OpenFailure::Unreadable);
        EXPECT_TRUE(decoder.frameMap().isEmpty());
        ASSERT_LT(cancelledAtBytes, fileBytes / 2) << "the cancel always came late";
        EXPECT_LT(bytesReadByThisProcess() - startBytes - cancelledAtBytes, fileBytes / 4)
            << "the scan went on after the cancel";
        break;
    }
}
