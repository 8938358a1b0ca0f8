#include "playback/file_reader.h"

#include "support/bytes_read.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

// Bytes that tell every offset apart, so that a byte served from the wrong place shows.
QByteArray numberedBytes(qint64 sizeBytes)
{
    std::mt19937 random(20250101);
    QByteArray bytes(sizeBytes, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(random());
    return bytes;
}

class FileReaderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("bytes.bin"));
        m_bytes = numberedBytes(3 * 1024 * 1024 + 12345); // several blocks and a ragged end
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(m_bytes), m_bytes.size());
    }

    std::unique_ptr<FileReader> openReader()
    {
        const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(descriptor, 0);
        auto reader = std::make_unique<FileReader>(descriptor, m_cancelled);
        if (readingAhead())
            reader->startReadingAhead();
        return reader;
    }

    bool readingAhead() const { return GetParam(); }

    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_bytes;
    std::atomic<bool> m_cancelled{false};
};

} // namespace

// Whatever the order of seeks and reads, each read gives the bytes at the position it started from.
TEST_P(FileReaderTest, ReadsGiveTheBytesWhereTheySeek)
{
    const qint64 size = m_bytes.size();
    struct Step
    {
        qint64 offset;
        int whence;
        qint64 readBytes;
    };
    const Step steps[] = {
        {0, SEEK_SET, 4},            // a header
        {0, SEEK_CUR, 413},          // its frame
        {0, SEEK_CUR, 1 << 20},      // across blocks
        {-100, SEEK_CUR, 50},        // a little back
        {2000000, SEEK_SET, 700000}, // forward into another block
        {10, SEEK_SET, 10},          // back to the start
        {-1000, SEEK_END, 4000},     // up to the end: a short read
        {0, SEEK_END, 16},           // at the end: nothing
        {size + 5000, SEEK_SET, 16}, // past the end: nothing
        {0, SEEK_SET, size + 1},     // the whole file in one read
    };
    std::unique_ptr<FileReader> reader = openReader();
    for (const Step &step : steps) {
        const qint64 position = reader->seek(step.offset, step.whence);
        ASSERT_GE(position, 0) << step.offset;
        QByteArray got(step.readBytes, '\0');
        const qint64 gotBytes = reader->read(got.data(), step.readBytes);
        ASSERT_GE(gotBytes, 0);
        const qint64 expectedBytes = std::clamp<qint64>(size - position, 0, step.readBytes);
        EXPECT_EQ(gotBytes, expectedBytes) << "at " << position;
        EXPECT_EQ(got.left(gotBytes), m_bytes.mid(position, expectedBytes)) << "at " << position;
    }
}

// Many jumps, each soon after the last, so that the read-ahead is often caught in the middle of a
// block it reads for a place the reader has just left.
TEST_P(FileReaderTest, RandomJumpsNeverServeBytesFromElsewhere)
{
    std::unique_ptr<FileReader> reader = openReader();
    std::mt19937 random(7);
    QByteArray got(64 * 1024, '\0');
    for (int jump = 0; jump < 1000; ++jump) {
        qint64 at = qint64(random() % quint32(m_bytes.size() + 1000));
        ASSERT_EQ(reader->seek(at, SEEK_SET), at);
        // A few reads in a row from there, of any size up to 64 KiB.
        for (int pieces = 1 + int(random() % 4); pieces > 0; --pieces) {
            const qint64 wanted = 1 + qint64(random() % quint32(got.size()));
            const qint64 expected = std::clamp<qint64>(m_bytes.size() - at, 0, wanted);
            ASSERT_EQ(reader->read(got.data(), wanted), expected) << "jump " << jump;
            ASSERT_EQ(got.left(expected), m_bytes.mid(at, expected)) << "jump " << jump;
            at += expected;
        }
    }
}

// The reader stops in the middle of a block while the read-ahead goes as far as it may; the rest
// of that block is still the file's.
TEST_P(FileReaderTest, TheBlockBeingReadStaysWhileTheThreadReadsAhead)
{
    std::unique_ptr<FileReader> reader = openReader();
    QByteArray got(1000, '\0');
    ASSERT_EQ(reader->read(got.data(), 100), 100);
    qint64 readBytes = bytesReadByThisProcess();
    ASSERT_GE(readBytes, 0);
    // Until the read-ahead has stood still for a good while (reading /proc/self/io counts too, but
    // only a few hundred bytes at a time).
    QElapsedTimer still;
    still.start();
    QDeadlineTimer deadline(10000);
    while (still.elapsed() < 200 && !deadline.hasExpired()) {
        QThread::msleep(5);
        const qint64 nowBytes = bytesReadByThisProcess();
        if (nowBytes - readBytes > 64 * 1024) {
            readBytes = nowBytes;
            still.restart();
        }
    }
    EXPECT_FALSE(deadline.hasExpired()) << "the read-ahead never stopped";
    ASSERT_EQ(reader->read(got.data(), got.size()), got.size());
    EXPECT_EQ(got, m_bytes.mid(100, got.size()));
}

// libmpg123's pattern on a whole pass: a header, then a frame, again and again to the end.
TEST_P(FileReaderTest, ASequentialPassInSmallPiecesGivesTheWholeFile)
{
    std::unique_ptr<FileReader> reader = openReader();
    QByteArray read;
    char piece[417];
    for (qint64 n = 0;; n ^= 1) {
        const qint64 gotBytes = reader->read(piece, n == 0 ? 4 : 413);
        ASSERT_GE(gotBytes, 0);
        if (gotBytes == 0)
            break;
        read.append(piece, gotBytes);
    }
    EXPECT_EQ(read, m_bytes);

    // Reading goes on where it stood once the read-ahead stops.
    reader->stopReadingAhead();
    ASSERT_EQ(reader->seek(-10, SEEK_END), m_bytes.size() - 10);
    EXPECT_EQ(reader->read(piece, 4), 4);
    EXPECT_EQ(QByteArray(piece, 4), m_bytes.mid(m_bytes.size() - 10, 4));
}

TEST_P(FileReaderTest, BadSeeksFail)
{
    std::unique_ptr<FileReader> reader = openReader();
    EXPECT_EQ(reader->seek(-1, SEEK_SET), -1);
    EXPECT_EQ(reader->seek(-m_bytes.size() - 1, SEEK_END), -1);
    EXPECT_EQ(reader->seek(0, 42), -1);
    // A failed seek leaves the position where it was.
    char byte = 0;
    EXPECT_EQ(reader->read(&byte, 1), 1);
    EXPECT_EQ(byte, m_bytes[0]);
}

// Once cancelled, nothing more is read, wherever the reader stood.
TEST_P(FileReaderTest, CancelledReaderFailsEveryReadAndSeek)
{
    std::unique_ptr<FileReader> reader = openReader();
    char piece[100];
    ASSERT_EQ(reader->read(piece, sizeof piece), qint64(sizeof piece));
    m_cancelled = true;
    EXPECT_EQ(reader->read(piece, sizeof piece), -1);
    EXPECT_EQ(reader->seek(0, SEEK_SET), -1);
}

// A file cut short while it is read ends early instead of failing or giving stale bytes.
TEST_P(FileReaderTest, AFileCutShortEndsWhereItNowEnds)
{
    std::unique_ptr<FileReader> reader = openReader();
    char piece[4096];
    ASSERT_EQ(reader->read(piece, sizeof piece), qint64(sizeof piece));
    const qint64 cutAtBytes = 1500000;
    ASSERT_EQ(::truncate(QFile::encodeName(m_path).constData(), cutAtBytes), 0);

    ASSERT_EQ(reader->seek(cutAtBytes - 100, SEEK_SET), cutAtBytes - 100);
    EXPECT_EQ(reader->read(piece, sizeof piece), 100);
    EXPECT_EQ(QByteArray(piece, 100), m_bytes.mid(cutAtBytes - 100, 100));
    EXPECT_EQ(reader->read(piece, sizeof piece), 0);
    EXPECT_EQ(reader->seek(0, SEEK_END), cutAtBytes);
}

// A descriptor that cannot be read (here a folder) makes reads fail, not hang or crash.
TEST_P(FileReaderTest, UnreadableDescriptorFailsReads)
{
    const int descriptor = ::open(QFile::encodeName(m_folder.path()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    FileReader reader(descriptor, m_cancelled);
    if (readingAhead())
        reader.startReadingAhead();
    char piece[16];
    EXPECT_EQ(reader.read(piece, sizeof piece), -1);
    // An error is no end of the file: the next read tries again, and fails again.
    EXPECT_EQ(reader.read(piece, sizeof piece), -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileReaderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &mode) {
                             return std::string(mode.param ? "ReadingAhead" : "BlockByBlock");
                         });
