// An MP3 dropped on the real program from another program's drag, under the X server of
// scripts/test.sh: the program opens it and lives on whatever the drag source does after the drop,
// also when it quits at once.
#include "support/fixtures.h"
#include "support/path_box_picture.h"
#include "support/program_under_x.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    // Milliseconds the drag source waits after its drag ends before exiting without clean-up,
    // passed as its DELAY_MS argument.
    int sourceQuitsAfterMs;
};

class Drop : public testing::TestWithParam<Case>
{};

// Presses on the source's window and moves, in small steps, onto the program's, and lets go there.
void dragFromTo(const QRect &from, const QRect &to)
{
    // Both centres are screen coordinates, taken from the two windows' geometry.
    const QPoint start = from.center();
    const QPoint end = to.center();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(start.x()),
             QString::number(start.y())});
    // Press, moves and release go into one xdotool run so they are sent back to back.
    QStringList commands{QStringLiteral("mousedown"), QStringLiteral("1")};
    const int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        // Step 20 lands exactly on the end; e.g. from (150,150) to (500,300), step 10 gives
        // (150,150) + (350,150)*10/20 = (325,225).
        const QPoint at = start + (end - start) * step / steps;
        // The twenty 0.05 s sleeps spread the moves over about one second.
        commands << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.05");
    }
    commands << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(commands);
}

TEST_P(Drop, OpensTheFileAndOutlivesTheSource)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/test.sh";
    // A temporary home holds the program's files and the copied song, and is removed after the
    // test.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString song = home.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("cbr.mp3")), song));

    Program program(home.path());
    const QString window = program.waitForWindowBesides({});
    ASSERT_FALSE(window.isEmpty()) << "the program shows no window";

    QProcess source;
    // Forwarding stderr to the test's output keeps stdout alone readable for the "drag ended"
    // line.
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(QStringLiteral(QUENVOX_DRAG_SOURCE), {song, QString::number(GetParam().sourceQuitsAfterMs)});
    ASSERT_TRUE(source.waitForStarted(10000));
    QStringList sourceWindows;
    ASSERT_TRUE(waitFor([&] {
        sourceWindows = visibleWindowsOf(source.processId());
        return !sourceWindows.isEmpty();
    })) << "the drag source shows no window";

    dragFromTo(windowGeometry(sourceWindows.first()), windowGeometry(window));
    // canReadLine covers output already buffered, and the 10 ms waitForReadyRead lets QProcess
    // take in new output inside each poll.
    ASSERT_TRUE(waitFor([&] { return source.canReadLine() || source.waitForReadyRead(10); }))
        << "the drag did not end";
    // "copied" means the program accepted the drop as a copy; the source prints "not taken"
    // otherwise.
    EXPECT_EQ(source.readLine().trimmed(), QByteArray("drag ended: copied"));

    // The poll also stops if the program has ended, so a crash right after the drop ends the wait
    // early; the next two assertions tell which happened.
    EXPECT_TRUE(waitFor([&] { return !program.isRunning() || pathBoxShowsAPath(windowPicture(window)); }));
    ASSERT_TRUE(program.isRunning()) << "the program ended after the drop";
    EXPECT_TRUE(pathBoxShowsAPath(windowPicture(window))) << "the dropped file did not open";
    // The program keeps answering once the source has gone.
    ASSERT_TRUE(waitFor([&] { return source.state() == QProcess::NotRunning; }, GetParam().sourceQuitsAfterMs + 20000));
    // The wait allows the source's own delay plus 20 s; once it has gone the program must still
    // list a window.
    EXPECT_TRUE(waitFor([&] { return !program.isRunning() || !program.windows().isEmpty(); }));
    // A further half second lets a late exit of the program surface before the last checks.
    listenFor(500);
    EXPECT_TRUE(program.isRunning()) << "the program ended after the drag source quit";
    EXPECT_FALSE(program.windows().isEmpty());
}

// Sources quitting 20 ms and 100 ms after the drop go soon after it; 2000 ms stays well past it.
INSTANTIATE_TEST_SUITE_P(Sources, Drop,
                         testing::Values(Case{"quitsAfter20Ms", 20}, Case{"quitsAfter100Ms", 100},
                                         Case{"staysTwoSeconds", 2000}),
                         [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

} // namespace
