// A long load ends as soon as the player is closed or destroyed, or the application quits (as it
// does when its window closes): open() fails at once instead of scanning on to the end.
#include "playback/media_player.h"

#include "support/bytes_read.h"
#include "support/fixtures.h"
#include "support/long_mp3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Interruption
{
    const char *name;
    // Interrupts the load of `player`; may delete it and set it to null.
    std::function<void(MediaPlayer *&player)> interrupt;
    bool quitsTheApplication = false;
};

void PrintTo(const Interruption &interruption, std::ostream *out)
{
    *out << interruption.name;
}

const Interruption interruptions[] = {
    {"Close", [](MediaPlayer *&player) { player->close(); }},
    {"Destroy", [](MediaPlayer *&player) { delete player; player = nullptr; }},
    {"ApplicationQuits", [](MediaPlayer *&) { QCoreApplication::exit(0); }, true},
};

// QCoreApplication::exit() leaves every later event loop of this thread quitting at once until the
// application's own loop has run; run it for a moment, so that the tests after this one can wait.
void endQuittingState()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class LoadCancel : public ::testing::TestWithParam<Interruption>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        // About 100 MB: a scan long enough to be interrupted well before its end on any machine.
        s_frames = writeLongMp3(longPath(), 1000);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_GT(s_frames, 0); }

    static QString longPath() { return s_folder->filePath(QStringLiteral("long.mp3")); }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline qint64 s_frames = 0;
};

} // namespace

TEST_P(LoadCancel, OpenFailsPromptlyAndTheNextOpenWorks)
{
    const qint64 fileBytes = QFileInfo(longPath()).size();
    QElapsedTimer clock;

    // The whole scan, for comparison.
    qint64 fullOpenMs = 0;
    {
        MediaPlayer player;
        clock.start();
        ASSERT_TRUE(player.open(longPath()));
        fullOpenMs = clock.elapsed();
    }

    // Interrupted once the scan is under way, as seen from the bytes read.
    auto *player = new MediaPlayer;
    const qint64 startBytes = bytesReadByThisProcess();
    ASSERT_GE(startBytes, 0);
    qint64 interruptedAtBytes = -1;
    qint64 interruptedAtMs = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 readBytes = bytesReadByThisProcess() - startBytes;
        if (interruptedAtBytes >= 0 || readBytes < 1024 * 1024)
            return;
        interruptedAtBytes = readBytes;
        interruptedAtMs = clock.elapsed();
        watch.stop();
        GetParam().interrupt(player);
    });
    watch.start();
    clock.start();
    const bool opened = player->open(longPath());
    const qint64 returnedAtMs = clock.elapsed();
    const qint64 readBytes = bytesReadByThisProcess() - startBytes;
    watch.stop();
    if (GetParam().quitsTheApplication)
        endQuittingState();

    EXPECT_FALSE(opened);
    ASSERT_GE(interruptedAtBytes, 0) << "the scan ended before it could be interrupted";
    EXPECT_LT(readBytes, fileBytes / 2) << "the scan went on after the interruption";
    EXPECT_LT((returnedAtMs - interruptedAtMs) * 2, fullOpenMs)
        << "open() took " << returnedAtMs - interruptedAtMs << " ms to return after the interruption; the whole scan takes "
        << fullOpenMs << " ms";

    if (!player)
        player = new MediaPlayer;
    EXPECT_EQ(player->status(), MediaPlayer::Status::NotReady);
    EXPECT_EQ(player->lastOpenFailure(), OpenFailure::None);
    EXPECT_TRUE(player->open(fixturePath(QStringLiteral("cbr.mp3"))));
    EXPECT_EQ(player->status(), MediaPlayer::Status::Stopped);
    delete player;
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadCancel, ::testing::ValuesIn(interruptions),
                         [](const ::testing::TestParamInfo<Interruption> &way) { return std::string(way.param.name); });
