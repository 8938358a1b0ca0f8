// The end of the application waits until the sound server's answers to the last stop of an output
// have been handled, and not once they have.
#include "playback/sound_server_exit.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(SoundServerExit, TheEndWaitsUntilTheLastStopHasSettled)
{
    QElapsedTimer sinceStop;
    sinceStop.start();
    soundServerExit::noteOutputStopped();
    soundServerExit::waitUntilSettled();
    EXPECT_GE(sinceStop.elapsed(), soundServerExit::settleMs - 1);

    QElapsedTimer again;
    again.start();
    soundServerExit::waitUntilSettled();
    EXPECT_LT(again.elapsed(), soundServerExit::settleMs);
}
