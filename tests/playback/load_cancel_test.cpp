// A long load ends as soon as the player is closed, destroyed (as when its window closes) or given
// another file: the scan stops at once instead of reading on to the end, and no signal of it comes.
#include "playback/media_player.h"

#include "support/player_loading.h"
#include "support/bytes_read.h"
#include "support/fixtures.h"
#include "support/long_mp3.h"

#include <QFile>
#include <QCoreApplication>
#include <QFile>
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
};

void PrintTo(const Interruption &interruption, std::ostream *out) { *out << interruption.name; }

const Interruption interruptions[] = {
    {"Close", [](MediaPlayer *&player) { player->close(); }},
    {"Destroy",
     [](MediaPlayer *&player) {
         delete player;
         player = nullptr;
     }},
    {"AnotherOpen",
     [](MediaPlayer *&player) { player->open(QFile::encodeName(fixturePath(QStringLiteral("not_mp3.mp3")))); }},
};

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

struct InterruptedOpen
{
    MediaPlayer *player = nullptr; // null once the interruption deleted it
    bool opened = true;             // the long file's load was reported loaded
    qint64 interruptedAtBytes = -1; // −1: the scan ended before it could be interrupted
    qint64 readAfterBytes = 0;      // read from the interruption until it returned
    qint64 returnedAfterMs = 0;
};

// Starts loading `path` on `player`, and interrupts the load once the scan is under way.
InterruptedOpen openAndInterrupt(MediaPlayer *player, const QString &path, const Interruption &interruption)
{
    InterruptedOpen result;
    result.player = player;
    bool loaded = false;
    // Ends the connection with this function, since the player may live on and load again.
    const QObject listening;
    QObject::connect(player, &MediaPlayer::loaded, &listening, [&] { loaded = true; });
    const qint64 startBytes = bytesReadByThisProcess();
    player->open(QFile::encodeName(path));
    const bool underWay = waitFor([&] { return loaded || bytesReadByThisProcess() - startBytes >= 1024 * 1024; });
    if (!underWay || loaded)
        return result;
    result.interruptedAtBytes = bytesReadByThisProcess() - startBytes;
    QElapsedTimer clock;
    clock.start();
    interruption.interrupt(result.player);
    result.returnedAfterMs = clock.elapsed();
    result.readAfterBytes = bytesReadByThisProcess() - startBytes - result.interruptedAtBytes;
    // Whatever was posted meanwhile runs now: the long file must not be reported loaded.
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() >= 300; });
    result.opened = loaded;
    return result;
}

TEST_P(LoadCancel, OpenFailsPromptlyAndTheNextOpenWorks)
{
    ASSERT_GE(bytesReadByThisProcess(), 0);
    const qint64 fileBytes = QFileInfo(longPath()).size();

    // The whole scan, for comparison.
    qint64 fullOpenMs = 0;
    {
        MediaPlayer player;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(openAndWait(player, longPath()));
        fullOpenMs = clock.elapsed();
    }

    // A busy machine may hold the timer back until the scan is nearly done; such a try proves
    // nothing, so it is made again.
    InterruptedOpen interrupted;
    for (int tries = 0; tries < 5; ++tries) {
        delete interrupted.player;
        interrupted = openAndInterrupt(new MediaPlayer, longPath(), GetParam());
        if (interrupted.interruptedAtBytes < 0)
            continue;
        EXPECT_FALSE(interrupted.opened);
        if (interrupted.interruptedAtBytes < fileBytes / 2)
            break;
    }
    ASSERT_GE(interrupted.interruptedAtBytes, 0) << "the scan always ended before the timer came";
    ASSERT_LT(interrupted.interruptedAtBytes, fileBytes / 2) << "the timer always came late";
    EXPECT_LT(interrupted.readAfterBytes, fileBytes / 4) << "the scan went on after the interruption";
    EXPECT_LT(interrupted.returnedAfterMs * 2, fullOpenMs)
        << "the interruption took " << interrupted.returnedAfterMs << " ms; the whole scan takes " << fullOpenMs
        << " ms";

    MediaPlayer *player = interrupted.player ? interrupted.player : new MediaPlayer;
    EXPECT_EQ(player->status(), MediaPlayer::Status::NotReady);
    EXPECT_FALSE(player->isLoading());
    EXPECT_TRUE(openAndWait(*player, fixturePath(QStringLiteral("cbr.mp3"))));
    EXPECT_EQ(player->status(), MediaPlayer::Status::Stopped);
    delete player;
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadCancel, ::testing::ValuesIn(interruptions),
                         [](const ::testing::TestParamInfo<Interruption> &way) { return std::string(way.param.name); });
