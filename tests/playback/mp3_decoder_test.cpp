#include "playback/mp3_decoder.h"

#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    }

    // Fixtures by name; the folder, the pipe and a missing file live in the test's own folder.
    QString pathOf(const QString &name) const
    {
        if (name == QLatin1String("folder.mp3") || name == QLatin1String("pipe.mp3")
            || name == QLatin1String("missing.mp3"))
            return m_folder.filePath(name);
        return fixturePath(name);
    }

    QTemporaryDir m_folder;
};

// A failed open leaves nothing of the file opened before it, says why it failed, and the same
// decoder opens a good file again afterwards. A named pipe is refused without waiting for a writer.
TEST_P(OpeningAgain, AfterAFailureNothingOfTheOldFileRemains)
{
    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(fixturePath(QStringLiteral("cbr.mp3"))));
    ASSERT_GT(decoder.lengthSamples(), 0);
    EXPECT_EQ(decoder.openFailure(), OpenFailure::None);

    EXPECT_FALSE(decoder.open(pathOf(QString::fromLatin1(GetParam().name))));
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

    ASSERT_TRUE(decoder.open(fixturePath(QStringLiteral("vbr.mp3"))));
    EXPECT_EQ(decoder.openFailure(), OpenFailure::None);
    EXPECT_GT(decoder.lengthSamples(), 0);
    EXPECT_FALSE(decoder.frameMap().isEmpty());
    EXPECT_GT(decoder.read(pcm, sizeof pcm), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OpeningAgain,
                         ::testing::Values(BadInput{"not_mp3.mp3", OpenFailure::NotMp3},
                                           BadInput{"empty.mp3", OpenFailure::Empty},
                                           BadInput{"missing.mp3", OpenFailure::Unreadable},
                                           BadInput{"folder.mp3", OpenFailure::Unreadable},
                                           BadInput{"pipe.mp3", OpenFailure::Unreadable}),
                         [](const ::testing::TestParamInfo<BadInput> &input) {
                             return std::string(input.param.name).substr(0, std::string(input.param.name).find('.'));
                         });

} // namespace
