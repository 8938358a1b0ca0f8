#pragma once

#include "support/wait_for.h"
#include "support/xdotool.h"
#include "support/xwd.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

// The real program, run under the X server of scripts/test.sh with `home` as its home folder, so
// that its desktop is `home`/Desktop. `childSetup` runs in the child before the program starts
// (limits, signal dispositions). What it writes to stderr shows in the test's output, so a program
// that could not start says why; with a `logPath`, stdout and stderr go to that file instead, which a
// full pipe could never block. A `commandLine` (program first) starts the program another way, such
// as through a shell that passes it bytes a QString cannot hold; it must exec the program, so that
// the process is the program's. Killed at the end if it is still running.
class Program
{
public:
    explicit Program(const QString &home, std::function<void()> childSetup = {}, const QString &logPath = {},
                     const QStringList &commandLine = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        if (logPath.isEmpty()) {
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        } else {
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.setStandardOutputFile(logPath);
        }
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        if (commandLine.isEmpty())
            m_process.start(QStringLiteral(QUENVOX_PROGRAM), {});
        else
            m_process.start(commandLine.first(), commandLine.mid(1));
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QProcess &process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QStringList windows() const { return visibleWindowsOf(m_process.processId()); }

    // The first visible window of the program that is not one of `known`, once one shows; empty
    // when none shows within `timeoutMs`.
    QString waitForWindowBesides(const QStringList &known, int timeoutMs = 20000) const
    {
        QString found;
        waitFor(
            [&] {
                for (const QString &window : windows())
                    if (!known.contains(window))
                        found = window;
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

private:
    QProcess m_process;
};

// Lets real time pass while the program plays.
inline void listenFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    waitFor([&] { return deadline.hasExpired(); }, ms + 1000);
}

// A dialog of the program's has opened besides `mainWindow`: type into its file-name box, which has
// the focus, and press Return. An empty `typed` takes the proposed name. The dialog's title once it
// closed, which tells a file dialog from a message answered in its place; none when no dialog
// showed or it stayed open.
inline std::optional<QString> answerDialog(const Program &program, const QString &mainWindow, const QString &typed)
{
    const QString dialog = program.waitForWindowBesides({mainWindow});
    if (dialog.isEmpty())
        return std::nullopt;
    const QString title = xdotool({QStringLiteral("getwindowname"), dialog});
    // Keys go to the focused window, where the dialog's file-name box has Qt's focus.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    if (!typed.isEmpty()) {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), typed});
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!waitFor([&] { return !program.windows().contains(dialog); }))
        return std::nullopt;
    return title;
}
