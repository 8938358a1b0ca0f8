// A long load ends as soon as the player is closed or destroyed, or the application quits (as it
// does when its window closes): open() fails at once instead of scanning on to the end.
#include "playback/media_player.h"

#include "support/bytes_read.h"
#include "support/fixtures.h"
#include "support/long_mp3.h"

#include <QFile>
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

void PrintTo(const Interruption &interruption, std::ostream *out) { *out << interruption.name; }

const Interruption interruptions[] = {
    {"Close", [](MediaPlayer *&player) { player->close(); }},
    {"Destroy",
     [](MediaPlayer *&player) {
         delete player;
         player = nullptr;
     }},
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

struct InterruptedOpen
{
    MediaPlayer *player = nullptr; // null once the interruption deleted it
    bool opened = true;
    qint64 interruptedAtBytes = -1; // −1: the scan ended before the timer came
    qint64 readAfterBytes = 0;      // read from the interruption until open() returned
    qint64 returnedAfterMs = 0;
};

// Opens `path` on `player` while a timer watches the bytes read, and interrupts the load once the
// scan is under way.
InterruptedOpen openAndInterrupt(MediaPlayer *player, const QString &path, const Interruption &interruption)
{
    InterruptedOpen result;
    result.player = player;
    const qint64 startBytes = bytesReadByThisProcess();
    QElapsedTimer clock;
    qint64 interruptedAtMs = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 readBytes = bytesReadByThisProcess() - startBytes;
        if (readBytes < 1024 * 1024)
            return;
        watch.stop();
        result.interruptedAtBytes = readBytes;
        interruptedAtMs = clock.elapsed();
        interruption.interrupt(result.player);
    });
    watch.start();
    clock.start();
    result.opened = player->open(QFile::encodeName(path));
    result.returnedAfterMs = clock.elapsed() - interruptedAtMs;
    result.readAfterBytes = bytesReadByThisProcess() - startBytes - result.interruptedAtBytes;
    watch.stop();
    if (interruption.quitsTheApplication)
        endQuittingState();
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
        ASSERT_TRUE(player.open(QFile::encodeName(longPath())));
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
        << "open() took " << interrupted.returnedAfterMs
        << " ms to return after the interruption; the whole scan takes " << fullOpenMs << " ms";

    MediaPlayer *player = interrupted.player ? interrupted.player : new MediaPlayer;
    EXPECT_EQ(player->status(), MediaPlayer::Status::NotReady);
    EXPECT_EQ(player->lastOpenFailure(), OpenFailure::None);
    EXPECT_TRUE(player->open(QFile::encodeName(fixturePath(QStringLiteral("cbr.mp3")))));
    EXPECT_EQ(player->status(), MediaPlayer::Status::Stopped);
    delete player;
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadCancel, ::testing::ValuesIn(interruptions),
                         [](const ::testing::TestParamInfo<Interruption> &way) { return std::string(way.param.name); });
