#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>

// Drives the X server of scripts/test.sh as a user would. Every call is bounded, so a hung
// xdotool fails the test instead of stalling it.

struct XdotoolRun
{
    QString output;
    bool xError = false; // the X server refused one of its requests
};

inline XdotoolRun runXdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("timeout"), QStringList{QStringLiteral("30"), QStringLiteral("xdotool")} + arguments);
    process.waitForFinished(40000);
    return {QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            process.readAllStandardError().contains("X Error of failed request")};
}

inline QString xdotool(const QStringList &arguments) { return runXdotool(arguments).output; }

// The visible windows of a process, the first one made first. A search walks every window on the
// screen and ends with an X error and nothing found when one of them (of any program) is destroyed
// under it, as a closing dialog's are; such a search is made again.
inline QStringList visibleWindowsOf(qint64 processId)
{
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(processId)};
    XdotoolRun run = runXdotool(search);
    for (int again = 0; run.xError && again < 10; ++again)
        run = runXdotool(search);
    return run.output.isEmpty() ? QStringList() : run.output.split(QLatin1Char('\n'));
}

// Where a window stands on the screen and its size; an empty rectangle when xdotool can't tell.
inline QRect windowGeometry(const QString &windowId)
{
    int values[4] = {0, 0, 0, 0};
    const char *names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    for (const QString &line : shell.split(QLatin1Char('\n')))
        for (int i = 0; i < 4; ++i)
            if (line.startsWith(QLatin1String(names[i])))
                values[i] = line.mid(int(qstrlen(names[i]))).toInt();
    return QRect(values[0], values[1], values[2], values[3]);
}

// Moves onto (x, y) of the screen, then clicks the left button. The pointer is first put one
// pixel off: a synchronous move to where it already stands would hang xdotool.
inline void clickAt(int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x - 1), QString::number(y - 1)});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}
