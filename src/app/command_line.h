#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the command line asks for, read before any window or sound is touched.
struct CommandLine
{
    enum class Action { OpenWindow, PrintAndExit, FailAndExit };

    Action action = Action::OpenWindow;
    // For PrintAndExit the text for stdout, for FailAndExit the text for stderr.
    QString text;
    // The file to open as the file system names it, byte for byte (empty: none).
    QByteArray fileToOpen;
    // Further files named, which one window does not open.
    QList<QByteArray> ignoredFiles;
};

// Reads argv the way the program's users expect: --help/-h and --version/-v, Qt's own options
// (-platform, -display, …) passed on, files as the file system's own bytes. Needs a
// QCoreApplication for the program's name and version.
CommandLine readCommandLine(int argc, const char *const *argv);
