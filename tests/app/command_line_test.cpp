// `quenvox FILE`, as a file manager's "Open With" runs it: the real program under the X server
// of scripts/test.sh opens FILE as if it had been chosen in the open dialog. The options that only
// print answer without any display or sound server at all.
#include "support/fixtures.h"
#include "support/path_box_picture.h"
#include "support/wait_for.h"
#include "support/xdotool.h"
#include "support/xwd.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The started program's first window once it shows; empty when it ends or shows none.
QString firstWindowOf(QProcess &program)
{
    // waitForStarted gives up after 10 s, and a program that never starts yields an empty name,
    // which each caller turns into a failed assertion.
    if (!program.waitForStarted(10000))
        return {};
    QStringList windows;
    // The poll stops as soon as a visible window belongs to the process id or the process has
    // ended, so a program that exits at once is noticed without waiting for a window.
    waitFor([&] {
        windows = visibleWindowsOf(program.processId());
        return !windows.isEmpty() || program.state() == QProcess::NotRunning;
    });
    // value(0) gives an empty string for an empty list, so ending without a window and never
    // showing one both come back empty.
    return windows.value(0);
}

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
    // In the relative case the program starts in the fixture's own folder and gets only the bare
    // name "cbr.mp3", so it must resolve the name against its working directory to find the file.
    if (GetParam().relative)
        program.setWorkingDirectory(QFileInfo(path).absolutePath());
    program.start(QStringLiteral(QUENVOX_PROGRAM), {GetParam().relative ? QFileInfo(path).fileName() : path});
    const QString window = firstWindowOf(program);
    // Standard error is printed on failure to show why the program never came up.
    ASSERT_FALSE(window.isEmpty()) << "no window: " << program.readAllStandardError().toStdString();

    // The screenshot is taken again on each poll because the file can open some time after the
    // window first shows.
    EXPECT_TRUE(waitFor([&] { return pathBoxShowsAPath(windowPicture(window)); })) << "the path box shows nothing";

    program.kill(); // closing is the program window test's
    program.waitForFinished(10000);
}

// The name lambda turns each case's name into the test name's suffix, giving
// Names/CommandLine.OpensTheNamedFileOnceTheWindowShows/full and .../relative.
INSTANTIATE_TEST_SUITE_P(Names, CommandLine, testing::Values(Case{"full", false}, Case{"relative", true}),
                         [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

struct PrintingCase
{
    const char *name;
    QStringList arguments;
    // Expected to be 0 for the help and version forms and 2 for each malformed command line below.
    int exitCode;
    // Each must match the whole of its stream.
    std::string standardOutput;
    // An empty pattern, with the anchored match, requires that stream to stay empty.
    std::string standardError;
};

class PrintingCommandLine : public testing::TestWithParam<PrintingCase>
{};

// No display and no sound server: had the program tried to show a window, Qt would abort it.
TEST_P(PrintingCommandLine, AnswersWithoutAWindow)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables Qt has no platform to show a window on, and a PULSE_SERVER socket
    // under a folder that does not exist keeps any sound connection from succeeding.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/native"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUENVOX_PROGRAM), GetParam().arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());

    // NormalExit rules out a crash or an abort, such as Qt's when it finds no display.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << error.toStdString();
    EXPECT_EQ(program.exitCode(), GetParam().exitCode) << error.toStdString();
    // anchoredPattern makes each pattern span the whole text, and DotMatchesEverythingOption lets
    // ".*" cross the newlines of the help text.
    const auto whole = [](const std::string &pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    EXPECT_TRUE(whole(GetParam().standardOutput).match(output).hasMatch()) << output.toStdString();
    EXPECT_TRUE(whole(GetParam().standardError).match(error).hasMatch()) << error.toStdString();
}

// The \S* before the name lets the program print its invoked path, e.g. "Usage: /build/quenvox
// [options] [FILE]\n" matches.
const std::string usage = "Usage: \\S*quenvox \\[options\\] \\[FILE\\]\\n";
// After the usage line, the help must name both help forms, then both version forms, then FILE, in
// that order.
const std::string help = usage + ".*-h, --help.*-v, --version.*FILE.*";
// For example "Quenvox 1.4.0\n" matches; one newline and nothing else may follow the three
// numbers.
const std::string version = "Quenvox \\d+\\.\\d+\\.\\d+\\n";

// helpBeforeAFile shows help wins over a file; unknown options are quoted without their dashes,
// followed by the usage on stderr and exit code 2, even when a file follows; -platform alone must
// report its missing value.
INSTANTIATE_TEST_SUITE_P(
    Forms, PrintingCommandLine,
    testing::Values(PrintingCase{"help", {"--help"}, 0, help, ""}, PrintingCase{"h", {"-h"}, 0, help, ""},
                    PrintingCase{"helpBeforeAFile", {"--help", "song.mp3"}, 0, help, ""},
                    PrintingCase{"version", {"--version"}, 0, version, ""},
                    PrintingCase{"v", {"-v"}, 0, version, ""},
                    PrintingCase{"unknownLong", {"--bogus"}, 2, "", "quenvox: Unknown option 'bogus'\\.\\n" + usage},
                    PrintingCase{"unknownShort", {"-x", "song.mp3"}, 2, "", "quenvox: Unknown option 'x'\\.\\n" + usage},
                    PrintingCase{"missingValue", {"-platform"}, 2, "", "quenvox: Missing value after '-platform'\\.\\n" + usage}),
    [](const testing::TestParamInfo<PrintingCase> &param) { return std::string(param.param.name); });

TEST(CommandLineFiles, OpensTheFirstOfSeveralAndNamesTheRestAsIgnored)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/test.sh";
    const QString first = fixturePath(QStringLiteral("cbr.mp3"));
    const QString second = fixturePath(QStringLiteral("vbr.mp3"));
    const QString third = QStringLiteral("/nonexistent/third.mp3");

    QProcess program;
    // Two existing fixtures and a path that does not exist; only the first may be opened.
    program.start(QStringLiteral(QUENVOX_PROGRAM), {first, second, third});
    const QString window = firstWindowOf(program);
    ASSERT_FALSE(window.isEmpty()) << "no window: " << program.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] { return pathBoxShowsAPath(windowPicture(window)); })) << "the path box shows nothing";
    // Only what the program has written by the time the first file shows is read here.
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    // Each ignored path is named with a colon after it, e.g. "ignoring /nonexistent/third.mp3:",
    // whether the file exists or not.
    EXPECT_TRUE(error.contains(QStringLiteral("ignoring %1:").arg(second))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("ignoring %1:").arg(third))) << error.toStdString();
    // The opened first file must not appear anywhere in the error output.
    EXPECT_FALSE(error.contains(first)) << error.toStdString();

    program.kill();
    program.waitForFinished(10000);
}

} // namespace
