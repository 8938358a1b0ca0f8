// The test main of suites that need no window: an event loop, timers and the audio sink work
// under QCoreApplication, and nothing asks for a display.
#include <QCoreApplication>

#include "playback/sound_server_exit.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    int result = 0;
    {
        QCoreApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    soundServerExit::endProcess(result);
}
