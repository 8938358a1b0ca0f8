/*
 * These tests check writeFileBytes and readFileRange against a fresh temporary folder for each
 * test. Writes are checked as whole replacements of the target: a write that fails must return
 * false, leave any old contents as they were, and leave no other file in the folder. Reads must
 * return exactly the requested bytes, or nullopt when the range runs past the file or the path is
 * not a readable file.
 */
#include "cutting/file_bytes.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Mixing in index / 253 keeps the pattern from repeating every 256 bytes, so a read shifted by a
// multiple of 256 still shows up; index 253 gives (1771 + 1) % 256 = 236, not 253 * 7 % 256 = 235.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char((index * 7 + index / 253) % 256);
    return bytes;
}

class FileBytes : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // Hidden and system entries are listed too, so a leftover dot-file from a write still counts
    // as a stray entry.
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir m_folder;
};

TEST_F(FileBytes, WritesANewFile)
{
    const QByteArray data = patternBytes(70000);
    ASSERT_TRUE(writeFileBytes(path("new.mp3"), data));
    EXPECT_EQ(fileContents(path("new.mp3")), data);
    EXPECT_EQ(entries(), QStringList{"new.mp3"});
}

TEST_F(FileBytes, ReplacesALongerFileWhole)
{
    ASSERT_TRUE(writeFileBytes(path("target.mp3"), patternBytes(5000)));
    ASSERT_TRUE(writeFileBytes(path("target.mp3"), "short"));
    EXPECT_EQ(fileContents(path("target.mp3")), "short");
}

TEST_F(FileBytes, EmptyPathTouchesNothing)
{
    EXPECT_FALSE(writeFileBytes(QString(), "data"));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(FileBytes, FolderThatCannotTakeTheFileFails)
{
    ASSERT_TRUE(writeFileBytes(path("plain"), "a file, not a folder"));
    // The three targets are a folder that does not exist, a parent that is a plain file, and a
    // place under /proc where no regular file can be made.
    for (const QString &target :
         {path("missing/cut.mp3"), path("plain/cut.mp3"), QStringLiteral("/proc/quenvox_cut.mp3")})
        EXPECT_FALSE(writeFileBytes(target, "data")) << target.toStdString();
    EXPECT_EQ(entries(), QStringList{"plain"});
}

TEST_F(FileBytes, WriteCutShortByTheFileSizeLimitKeepsTheOldFile)
{
    const QByteArray old = "what the user had";
    ASSERT_TRUE(writeFileBytes(path("target.mp3"), old));
    const QString target = path("target.mp3");
    const QByteArray cut = patternBytes(256 * 1024);

    // The 16 KiB limit is far below the 256 KiB cut, so the write must run into it; the lambda
    // turns the write's result into 1 or 0.
    const int childResult = runUnderFileSizeLimit(16 * 1024, [&] { return writeFileBytes(target, cut) ? 1 : 0; });

    EXPECT_EQ(childResult, 0) << "the write must report failure";
    EXPECT_EQ(fileContents(target), old);
    EXPECT_EQ(entries(), QStringList{"target.mp3"}) << "no partial file may stay behind";
}

TEST_F(FileBytes, ReadsExactlyTheRange)
{
    const QByteArray data = patternBytes(10000);
    ASSERT_TRUE(writeFileBytes(path("source.mp3"), data));
    EXPECT_EQ(readFileRange(QFile::encodeName(path("source.mp3")), {1234, 5000}), data.mid(1234, 5000));
    EXPECT_EQ(readFileRange(QFile::encodeName(path("source.mp3")), {0, 10000}), data);
    // A zero-length range at the very end of the file is valid and gives an empty array, not
    // nullopt.
    EXPECT_EQ(readFileRange(QFile::encodeName(path("source.mp3")), {10000, 0}), QByteArray());
}

TEST_F(FileBytes, RangeTheFileNoLongerHoldsGivesNothing)
{
    ASSERT_TRUE(writeFileBytes(path("source.mp3"), patternBytes(1000)));
    // The range 900 + 101 ends one byte past the 1000-byte file, and a short read gives nullopt
    // rather than the 100 bytes that exist.
    EXPECT_EQ(readFileRange(QFile::encodeName(path("source.mp3")), {900, 101}), std::nullopt);
    EXPECT_EQ(readFileRange(QFile::encodeName(path("source.mp3")), {2000, 1}), std::nullopt);
    EXPECT_EQ(readFileRange(QFile::encodeName(path("gone.mp3")), {0, 1}), std::nullopt);
    EXPECT_EQ(readFileRange(QFile::encodeName(m_folder.path()), {0, 1}), std::nullopt);
}

} // namespace
