#include "playback/media_player.h"

#include "support/player_loading.h"
#include "support/fixture_manifest.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

void PrintTo(MediaPlayer::Status status, std::ostream *out)
{
    *out << QMetaEnum::fromType<MediaPlayer::Status>().valueToKey(int(status));
}

// These run against a real sound server when there is one and on the player's silent clock when
// there is not; either way the position must follow what would be heard.
namespace {

// Lets events run for a while, for checks that something does NOT happen meanwhile.
void keepRunningFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

const FixtureManifest &manifest()
{
    static const FixtureManifest loaded = FixtureManifest::load();
    return loaded;
}

void expectNothingOpen(const MediaPlayer &player)
{
    EXPECT_EQ(player.status(), MediaPlayer::Status::NotReady);
    EXPECT_EQ(player.length(), 0);
    EXPECT_EQ(player.lengthSeconds(), 0);
    EXPECT_EQ(player.position(), -1);
    EXPECT_FALSE(frameOffsetAtMs(player, 0));
}

} // namespace

TEST(MediaPlayer, EveryOperationFailsQuietlyWithNothingOpen)
{
    MediaPlayer player;
    expectNothingOpen(player);
    EXPECT_FALSE(player.play(0));
    EXPECT_FALSE(player.play(-1));
    EXPECT_FALSE(player.togglePause());
    EXPECT_FALSE(player.stop());
    EXPECT_FALSE(player.close());
    expectNothingOpen(player);
}

class ExactLength : public ::testing::TestWithParam<const char *>
{};

TEST_P(ExactLength, IsWhatTheEncoderWasGivenAndNothingPlays)
{
    const QString name = QString::fromLatin1(GetParam());
    ASSERT_TRUE(manifest().files.contains(name)) << "fixtures.txt lacks " << GetParam();
    const EncodedFixture encoded = manifest().files.value(name);

    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(name)));
    EXPECT_EQ(player.length(), encoded.lengthMs);
    EXPECT_EQ(player.lengthSeconds(), encoded.lengthMs / 1000);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player.position(), 0);
    keepRunningFor(300);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player.position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExactLength, ::testing::Values("cbr.mp3", "vbr.mp3", "tagged.mp3", "staircase.mp3"));

class UndecodableFile : public ::testing::TestWithParam<const char *>
{};

// A bad file leaves nothing open, even when a good file was open before it.
TEST_P(UndecodableFile, FailsQuietlyAndLeavesNothingOpen)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("cbr.mp3"))));
    EXPECT_FALSE(openAndWait(player, fixturePath(QString::fromLatin1(GetParam()))));
    expectNothingOpen(player);
    EXPECT_FALSE(player.play(0));
    EXPECT_EQ(player.status(), MediaPlayer::Status::NotReady);
}

INSTANTIATE_TEST_SUITE_P(Files, UndecodableFile, ::testing::Values("not_mp3.mp3", "empty.mp3", "no_such_file.mp3", ""));

TEST(MediaPlayer, OpensATruncatedFileWithTheLengthOfWhatIsThere)
{
    const qint64 wholeMs = manifest().files.value(QStringLiteral("cbr.mp3")).lengthMs;
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("truncated.mp3"))));
    // About half of the CBR file's frames are there; the Info frame's frame count must not be trusted.
    EXPECT_GT(player.length(), wholeMs * 4 / 10);
    EXPECT_LT(player.length(), wholeMs * 6 / 10);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    ASSERT_TRUE(player.play(player.length() - 200));
    EXPECT_TRUE(waitFor([&] { return player.status() == MediaPlayer::Status::Stopped; }));
    EXPECT_EQ(player.position(), player.length());
}

TEST(MediaPlayer, PlayPauseResumeAndStop)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_LT(player.position(), 500);
    ASSERT_TRUE(waitFor([&] { return player.position() >= 400; }));

    ASSERT_TRUE(player.togglePause());
    EXPECT_EQ(player.status(), MediaPlayer::Status::Paused);
    const int pausedAtMs = player.position();
    keepRunningFor(400);
    EXPECT_EQ(player.position(), pausedAtMs);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Paused);

    ASSERT_TRUE(player.togglePause());
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_GE(player.position(), pausedAtMs);
    ASSERT_TRUE(waitFor([&] { return player.position() >= pausedAtMs + 300; }));

    ASSERT_TRUE(player.stop());
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player.position(), 0);
    keepRunningFor(200);
    EXPECT_EQ(player.position(), 0);
}

TEST(MediaPlayer, PlayOnAfterPauseResumesAndAfterStopStartsAtTheBeginning)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(5000));
    ASSERT_TRUE(waitFor([&] { return player.position() >= 5300; }));
    ASSERT_TRUE(player.togglePause());
    const int pausedAtMs = player.position();

    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_GE(player.position(), pausedAtMs);
    EXPECT_LT(player.position(), pausedAtMs + 1000);

    ASSERT_TRUE(player.stop());
    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_LT(player.position(), 1000);
}

TEST(MediaPlayer, PlayFromAPositionSeeksThereInEveryState)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    struct Case
    {
        std::function<void()> enterState;
        int fromMs;
    };
    const Case cases[] = {
        {[] {}, 12000},                                        // stopped after open
        {[&] { player.play(0); }, 20000},                      // playing
        {[&] { player.play(0), player.togglePause(); }, 3000}, // paused
        {[&] { player.stop(); }, 27000},                       // stopped after stop
    };
    for (const Case &c : cases) {
        c.enterState();
        ASSERT_TRUE(player.play(c.fromMs));
        EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
        EXPECT_GE(player.position(), c.fromMs);
        EXPECT_TRUE(waitFor([&] { return player.position() >= c.fromMs + 200; })) << c.fromMs;
        EXPECT_LT(player.position(), c.fromMs + 3000);
    }
}

TEST(MediaPlayer, PlayBeyondTheEndClampsToTheEnd)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("cbr.mp3"))));
    ASSERT_TRUE(player.play(1000000));
    EXPECT_TRUE(waitFor([&] { return player.status() == MediaPlayer::Status::Stopped; }));
    EXPECT_EQ(player.position(), player.length());
}

TEST(MediaPlayer, ReachingTheEndStopsThereAndPlayingOnStartsAgain)
{
    MediaPlayer player;
    QSignalSpy statusChanges(&player, &MediaPlayer::statusChanged);
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("tagged.mp3"))));
    ASSERT_TRUE(player.play(player.length() - 700));
    EXPECT_TRUE(waitFor([&] { return player.status() == MediaPlayer::Status::Stopped; }));
    EXPECT_EQ(player.position(), player.length());
    ASSERT_GE(statusChanges.size(), 3);
    EXPECT_EQ(statusChanges.last().at(0).value<MediaPlayer::Status>(), MediaPlayer::Status::Stopped);

    // The pause toggle, set by a pause at the end, does not hold back a play on.
    EXPECT_FALSE(player.togglePause());
    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_LT(player.position(), 1000);
}

// Only play clears the toggle and only togglePause flips it, whether or not its command succeeded.
TEST(MediaPlayer, PauseToggleFollowsItsOwnRules)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    struct Step
    {
        std::function<bool()> action;
        bool succeeds;
        MediaPlayer::Status status;
    };
    const Step steps[] = {
        {[&] { return player.togglePause(); }, false, MediaPlayer::Status::Stopped}, // pause fails; toggle set
        {[&] { return player.togglePause(); }, false, MediaPlayer::Status::Stopped}, // resume fails; toggle clear
        {[&] { return player.play(-1); }, true, MediaPlayer::Status::Playing},
        {[&] { return player.togglePause(); }, true, MediaPlayer::Status::Paused},   // toggle set
        {[&] { return player.stop(); }, true, MediaPlayer::Status::Stopped},         // toggle stays set
        {[&] { return player.togglePause(); }, false, MediaPlayer::Status::Stopped}, // resume fails; toggle clear
        {[&] { return player.togglePause(); }, false, MediaPlayer::Status::Stopped}, // pause fails; toggle set
        {[&] { return player.play(2000); }, true, MediaPlayer::Status::Playing},     // toggle clear
        {[&] { return player.togglePause(); }, true, MediaPlayer::Status::Paused},
        {[&] { return player.togglePause(); }, true, MediaPlayer::Status::Playing},
    };
    int index = 0;
    for (const Step &step : steps) {
        EXPECT_EQ(step.action(), step.succeeds) << "step " << index;
        EXPECT_EQ(player.status(), step.status) << "step " << index;
        ++index;
    }
}

TEST(MediaPlayer, CloseLeavesNothingOpen)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(1000));
    EXPECT_TRUE(player.close());
    expectNothingOpen(player);
    keepRunningFor(200);
    expectNothingOpen(player);
    EXPECT_FALSE(player.close());
}

// Counts the load signals of a player.
struct LoadSignals
{
    explicit LoadSignals(MediaPlayer &player)
        : loading(&player, &MediaPlayer::loading)
        , loaded(&player, &MediaPlayer::loaded)
        , failed(&player, &MediaPlayer::loadFailed)
    {}
    QSignalSpy loading;
    QSignalSpy loaded;
    QSignalSpy failed;
};

// open() returns before the file is scanned; the player says when it is loaded.
TEST(MediaPlayer, OpenReturnsAtOnceAndLoadedFollows)
{
    MediaPlayer player;
    LoadSignals load(player);
    player.open(QFile::encodeName(fixturePath(QStringLiteral("staircase.mp3"))));
    EXPECT_EQ(load.loading.size(), 1);
    EXPECT_TRUE(player.isLoading());
    EXPECT_EQ(player.status(), MediaPlayer::Status::NotReady);
    ASSERT_TRUE(waitFor([&] { return load.loaded.size() == 1; }));
    EXPECT_FALSE(player.isLoading());
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player.length(), manifest().files.value(QStringLiteral("staircase.mp3")).lengthMs);
    EXPECT_EQ(load.failed.size(), 0);
}

TEST(MediaPlayer, AFailedLoadSaysWhy)
{
    const struct
    {
        const char *name;
        OpenFailure reason;
    } cases[] = {{"not_mp3.mp3", OpenFailure::NotMp3}, {"empty.mp3", OpenFailure::Empty},
                 {"no_such_file.mp3", OpenFailure::NotFound}};
    for (const auto &c : cases) {
        MediaPlayer player;
        LoadSignals load(player);
        player.open(QFile::encodeName(fixturePath(QString::fromLatin1(c.name))));
        ASSERT_TRUE(waitFor([&] { return load.failed.size() == 1; })) << c.name;
        EXPECT_EQ(load.failed.first().at(0).value<OpenFailure>(), c.reason) << c.name;
        EXPECT_EQ(load.loaded.size(), 0) << c.name;
        expectNothingOpen(player);
    }
}

TEST(MediaPlayer, CloseDuringOpenCancelsTheOpen)
{
    MediaPlayer player;
    LoadSignals load(player);
    player.open(QFile::encodeName(fixturePath(QStringLiteral("staircase.mp3"))));
    EXPECT_FALSE(player.close());
    EXPECT_FALSE(player.isLoading());
    keepRunningFor(300);
    EXPECT_EQ(load.loaded.size(), 0);
    EXPECT_EQ(load.failed.size(), 0);
    expectNothingOpen(player);
}

TEST(MediaPlayer, AnotherOpenDuringOpenWins)
{
    MediaPlayer player;
    LoadSignals load(player);
    player.open(QFile::encodeName(fixturePath(QStringLiteral("staircase.mp3"))));
    player.open(QFile::encodeName(fixturePath(QStringLiteral("cbr.mp3"))));
    ASSERT_TRUE(waitFor([&] { return load.loaded.size() == 1; }));
    keepRunningFor(300);
    EXPECT_EQ(load.loaded.size(), 1);
    EXPECT_EQ(load.failed.size(), 0);
    EXPECT_EQ(player.length(), manifest().files.value(QStringLiteral("cbr.mp3")).lengthMs);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
}

// A player deleted while it loads ends the load at its next read: the deletion does not wait for
// the scan of a long file.
TEST(MediaPlayer, DeletedDuringOpen)
{
    auto player = std::make_unique<MediaPlayer>();
    player->open(QFile::encodeName(fixturePath(QStringLiteral("long205.mp3"))));
    QElapsedTimer deleting;
    deleting.start();
    player.reset();
    EXPECT_LT(deleting.elapsed(), 2000);
}

// A pause keeps what was heard at the moment of the pause, not what the sink last reported.
TEST(MediaPlayer, PauseFreezesThePositionHeardAtThatMoment)
{
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(0));
    // Past the start, where a sink's position may stand still while its latency settles.
    ASSERT_TRUE(waitFor([&] { return player.position() >= 2000; }));
    const int anchorMs = player.position();
    QElapsedTimer sinceAnchor;
    sinceAnchor.start();
    // Nothing asks for the position meanwhile, so a sink has nothing fresher than the anchor.
    keepRunningFor(1500);
    ASSERT_TRUE(player.togglePause());
    const qint64 playedMs = sinceAnchor.elapsed();
    const int pausedAtMs = player.position();
    // A sink's count drifts from the wall clock by up to a couple of hundred ms on a loaded machine;
    // a stale answer would be short by the whole wait.
    EXPECT_NEAR(pausedAtMs, anchorMs + playedMs, 300);
    keepRunningFor(300);
    EXPECT_EQ(player.position(), pausedAtMs);

    // Resuming goes on from the frozen position, without a jump.
    ASSERT_TRUE(player.togglePause());
    EXPECT_GE(player.position(), pausedAtMs);
    EXPECT_LE(player.position(), pausedAtMs + 250);
    EXPECT_TRUE(waitFor([&] { return player.position() >= pausedAtMs + 300; }));
    EXPECT_LT(player.position(), pausedAtMs + 3000);
}

namespace {

struct CutShort
{
    const char *name;
    qint64 keptBytes; // what is left of the file
    int playFromMs;
    int cutAfterPlayedMs; // −1 cuts it before playing
};

void PrintTo(const CutShort &cut, std::ostream *out) { *out << cut.name; }

class FileCutShortAfterOpen : public ::testing::TestWithParam<CutShort>
{};

} // namespace

// The file shrinks on disk after it was scanned: playback ends where its audio now ends, as it
// would at the end of the file, instead of playing silence to the old length.
TEST_P(FileCutShortAfterOpen, EndsWhereTheAudioEnds)
{
    const CutShort cut = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("staircase.mp3")), path));
    // 128 kbps: 16 bytes a millisecond.
    const qint64 keptMs = cut.keptBytes / 16;

    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, path));
    ASSERT_GT(player.length(), keptMs + 20000);
    if (cut.cutAfterPlayedMs < 0) {
        ASSERT_TRUE(QFile::resize(path, cut.keptBytes));
    }
    player.play(cut.playFromMs);
    if (cut.cutAfterPlayedMs >= 0) {
        ASSERT_TRUE(waitFor([&] { return player.position() >= cut.cutAfterPlayedMs; }));
        ASSERT_TRUE(QFile::resize(path, cut.keptBytes));
    }

    ASSERT_TRUE(waitFor([&] { return player.status() == MediaPlayer::Status::Stopped; }, 15000))
        << "still " << int(player.status()) << " at " << player.position() << " ms";
    // It ends where the audio runs out, or where it was asked to start when that lies past the cut.
    EXPECT_LE(player.position(), std::max<qint64>(keptMs, cut.playFromMs) + 1000);
    EXPECT_GE(player.position(), std::max(cut.playFromMs, cut.cutAfterPlayedMs));
    const int endedAtMs = player.position();
    keepRunningFor(300);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player.position(), endedAtMs);

    // Playing on starts again from the beginning, as after the end of the file.
    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_LT(player.position(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Cuts, FileCutShortAfterOpen,
                         ::testing::Values(CutShort{"BeforePlaying", 48000, 0, -1},
                                           CutShort{"WhilePlaying", 64000, 0, 500}, CutShort{"ToNothing", 0, 0, -1},
                                           CutShort{"BeforePlayingPastTheCut", 48000, 20000, -1}),
                         [](const ::testing::TestParamInfo<CutShort> &cut) { return std::string(cut.param.name); });

namespace {

struct Reentry
{
    const char *name;
    std::function<bool(MediaPlayer &)> outer;  // tears the sink down
    std::function<bool(MediaPlayer &)> nested; // a press handled during that teardown
    MediaPlayer::Status status;
    int positionMs; // where the player then stands, or starts playing from
};

void PrintTo(const Reentry &reentry, std::ostream *out) { *out << reentry.name; }

class TeardownReentry : public ::testing::TestWithParam<Reentry>
{};

bool stopPlayer(MediaPlayer &player) { return player.stop(); }
bool closePlayer(MediaPlayer &player) { return player.close(); }
bool togglePause(MediaPlayer &player) { return player.togglePause(); }
bool playFrom1000(MediaPlayer &player) { return player.play(1000); }
bool playFrom20000(MediaPlayer &player) { return player.play(20000); }

} // namespace

// A press queued just before a stop, a seek or a close is handled after it. Whatever it does, the
// output it starts keeps its decoder, and the player ends as the later action leaves it.
TEST_P(TeardownReentry, TheLaterActionWinsAndNothingIsFreedUnderASink)
{
    const Reentry reentry = GetParam();
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(5000));
    ASSERT_TRUE(waitFor([&] { return player.position() >= 5100; }));

    bool nestedRan = false;
    QTimer::singleShot(0, &player, [&] {
        reentry.nested(player);
        nestedRan = true;
    });
    reentry.outer(player);
    ASSERT_TRUE(waitFor([&] { return nestedRan; })) << "the press was not handled";

    EXPECT_EQ(player.status(), reentry.status);
    if (reentry.status == MediaPlayer::Status::Playing) {
        EXPECT_GE(player.position(), reentry.positionMs);
        EXPECT_TRUE(waitFor([&] { return player.position() >= reentry.positionMs + 500; }));
        EXPECT_LT(player.position(), reentry.positionMs + 4000);
        EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    } else {
        keepRunningFor(500);
        EXPECT_EQ(player.status(), reentry.status);
        EXPECT_EQ(player.position(), reentry.positionMs);
    }
    // The player goes on working afterwards.
    ASSERT_EQ(player.play(3000), reentry.status != MediaPlayer::Status::NotReady);
    ASSERT_EQ(player.stop(), reentry.status != MediaPlayer::Status::NotReady);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, TeardownReentry,
    ::testing::Values(Reentry{"PlayDuringStop", stopPlayer, playFrom1000, MediaPlayer::Status::Playing, 1000},
                      Reentry{"PauseDuringStop", stopPlayer, togglePause, MediaPlayer::Status::Stopped, 0},
                      Reentry{"PlayDuringSeek", playFrom20000, playFrom1000, MediaPlayer::Status::Playing, 1000},
                      Reentry{"StopDuringSeek", playFrom20000, stopPlayer, MediaPlayer::Status::Stopped, 0},
                      Reentry{"CloseDuringSeek", playFrom20000, closePlayer, MediaPlayer::Status::NotReady, -1},
                      Reentry{"PlayDuringClose", closePlayer, playFrom1000, MediaPlayer::Status::NotReady, -1}),
    [](const ::testing::TestParamInfo<Reentry> &reentry) { return std::string(reentry.param.name); });

// The same while the player itself is deleted: a press queued on it is dropped with it, and the
// sound output it played on goes without a trace.
TEST(MediaPlayer, APressDuringItsDeletionStartsNothing)
{
    auto *player = new MediaPlayer;
    ASSERT_TRUE(openAndWait(*player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player->play(5000));
    ASSERT_TRUE(waitFor([&] { return player->position() >= 5100; }));
    bool nestedRan = false;
    QTimer::singleShot(0, player, [&] {
        player->play(1000);
        nestedRan = true;
    });
    delete player;
    keepRunningFor(300);
    EXPECT_FALSE(nestedRan);
}
