// `quenvox FILE`, as a file manager's "Open With" runs it: the real program under the X server
// of scripts/test.sh opens FILE as if it had been chosen in the open dialog.
#include "support/fixtures.h"
#include "support/path_box_picture.h"
#include "support/wait_for.h"
#include "support/xdotool.h"
#include "support/xwd.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    bool relative; // given relative to the folder the program is started in
};

class CommandLine : public testing::TestWithParam<Case>
{};

TEST_P(CommandLine, OpensTheNamedFileOnceTheWindowShows)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/test.sh";
    const QString path = fixturePath(QStringLiteral("cbr.mp3"));
    ASSERT_TRUE(QFileInfo::exists(path));

    QProcess program;
    if (GetParam().relative)
        program.setWorkingDirectory(QFileInfo(path).absolutePath());
    program.start(QStringLiteral(QUENVOX_PROGRAM), {GetParam().relative ? QFileInfo(path).fileName() : path});
    ASSERT_TRUE(program.waitForStarted(10000));
    QStringList windows;
    waitFor([&] {
        windows = visibleWindowsOf(program.processId());
        return !windows.isEmpty() || program.state() == QProcess::NotRunning;
    });
    ASSERT_FALSE(windows.isEmpty()) << "no window: " << program.readAllStandardError().toStdString();
    const QString window = windows.first();

    EXPECT_TRUE(waitFor([&] { return pathBoxShowsAPath(windowPicture(window)); })) << "the path box shows nothing";

    program.kill(); // closing is the program window test's
    program.waitForFinished(10000);
}

INSTANTIATE_TEST_SUITE_P(Names, CommandLine, testing::Values(Case{"full", false}, Case{"relative", true}),
                         [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

} // namespace
