#include "app/command_line.h"
#include "timeline/timeline_ruler.h"
#include "window/main_window.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Reads the command line before anything touches the display or the sound server, so that
// --help, --version and a mistyped option answer on any terminal and never show a window.
CommandLine commandLineOf(int argc, char **argv)
{
    QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quenvox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENVOX_VERSION));
    return readCommandLine(argc, argv);
}

// A relative name is taken from the folder the program was started in, in the file system's own
// bytes (a name that is not valid UTF-8 must survive).
QByteArray absoluteNativePath(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    return QByteArray::fromStdString(std::filesystem::current_path().native()) + '/' + path;
}

// The whole run; everything it made is gone when it returns.
int run(int argc, char **argv)
{
    const CommandLine commandLine = commandLineOf(argc, argv);
    switch (commandLine.action) {
    case CommandLine::Action::PrintAndExit:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::FailAndExit:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::OpenWindow:
        break;
    }
    for (const QByteArray &ignored : commandLine.ignoredFiles)
        std::fprintf(stderr, "quenvox: ignoring %s: one window opens one file\n", ignored.constData());

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenvox"));
    QApplication::setApplicationVersion(QStringLiteral(QUENVOX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUENVOX_APP_ID));

    // `quenvox FILE` (what "Open With" runs) opens FILE as if chosen in the open dialog.
    const QByteArray fileToOpen =
        commandLine.fileToOpen.isEmpty() ? QByteArray() : absoluteNativePath(commandLine.fileToOpen);
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Made before the window and destroyed after it.
    const auto ruler = std::make_unique<TimelineRuler>();
    {
        MainWindow window(*ruler);
        window.onMainWindowCreated();
        if (!fileToOpen.isEmpty())
            window.openFileWhenShown(fileToOpen);
        QApplication::exec();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) { return run(argc, argv); }
