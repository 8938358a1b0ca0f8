// A process that ends right after its sound output stopped ends cleanly. Qt's PulseAudio engine
// tears its connection down at exit while libpulse's thread may still be handling the server's
// answer to that stop, which aborted about one such process in thirty.
#include "playback/sound_server_exit.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ExitAfterPlayback, ProcessesThatStopAndEndAtOnceAllEndCleanly)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the PulseAudio null sink that scripts/test.sh starts";
    constexpr int processes = 60;
    for (int run = 0; run < processes; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PLAY_THEN_EXIT), {fixturePath(QStringLiteral("staircase.mp3"))});
        ASSERT_TRUE(process.waitForFinished(30000)) << "run " << run;
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "run " << run << " aborted";
        ASSERT_EQ(process.exitCode(), 0) << "run " << run;
    }
}

TEST(ExitAfterPlayback, TheEndWaitsUntilTheLastStopHasSettled)
{
    QElapsedTimer sinceStop;
    sinceStop.start();
    soundServerExit::noteOutputStopped();
    soundServerExit::waitUntilSettled();
    EXPECT_GE(sinceStop.elapsed(), soundServerExit::settleMs - 1);
    // Once settled, it no longer waits.
    QElapsedTimer again;
    again.start();
    soundServerExit::waitUntilSettled();
    EXPECT_LT(again.elapsed(), soundServerExit::settleMs);
}
