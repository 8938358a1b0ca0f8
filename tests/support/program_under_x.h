#pragma once

#include "support/wait_for.h"
#include "support/xdotool.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <functional>

// The real program, run under the X server of scripts/test.sh with `home` as its home folder, so
// that its desktop is `home`/Desktop. `childSetup` runs in the child before the program starts
// (limits, signal dispositions). Killed at the end if it is still running.
class Program
{
public:
    explicit Program(const QString &home, std::function<void()> childSetup = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.start(QStringLiteral(QUENVOX_PROGRAM), {});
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
        waitFor([&] {
            for (const QString &window : windows())
                if (!known.contains(window))
                    found = window;
            return !found.isEmpty();
        }, timeoutMs);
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
// the focus, and press Return. True when the dialog then closed. An empty `typed` takes the
// proposed name.
inline bool answerDialog(const Program &program, const QString &mainWindow, const QString &typed)
{
    const QString dialog = program.waitForWindowBesides({mainWindow});
    if (dialog.isEmpty())
        return false;
    // Keys go to the focused window, where the dialog's file-name box has Qt's focus.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    if (!typed.isEmpty()) {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), typed});
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return waitFor([&] { return !program.windows().contains(dialog); });
}

// What the window shows now, read with `xwd -id` (which sees a dialog's own contents, where a
// screenshot of the root window shows it black); a null image when it cannot be read.
inline QImage windowImage(const QString &windowId)
{
    QProcess xwd;
    xwd.start(QStringLiteral("timeout"), {QStringLiteral("30"), QStringLiteral("xwd"), QStringLiteral("-silent"),
                                          QStringLiteral("-id"), windowId});
    if (!xwd.waitForFinished(40000) || xwd.exitCode() != 0)
        return {};
    const QByteArray dump = xwd.readAllStandardOutput();
    // The header is 25 big-endian 32-bit fields, then the window's name, then the colour map.
    if (dump.size() < 100)
        return {};
    const auto field = [&](int index) { return qFromBigEndian<quint32>(dump.constData() + 4 * index); };
    const quint32 headerBytes = field(0);
    const int width = int(field(4));
    const int height = int(field(5));
    const bool mostSignificantFirst = field(7) == 1;
    const int bytesPerPixel = int(field(11)) / 8;
    const qint64 bytesPerLine = field(12);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const qint64 pixelsAt = qint64(headerBytes) + qint64(field(19)) * 12;
    if (bytesPerPixel < 3 || bytesPerPixel > 4 || pixelsAt + bytesPerLine * height > dump.size())
        return {};
    const auto channel = [](quint32 value, quint32 mask) {
        return mask == 0 ? 0 : int((value & mask) >> qCountTrailingZeroBits(mask));
    };
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(dump.constData() + pixelsAt + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const uchar *bytes = row + x * bytesPerPixel;
            quint32 value = 0;
            for (int i = 0; i < bytesPerPixel; ++i)
                value |= quint32(bytes[i]) << (8 * (mostSignificantFirst ? bytesPerPixel - 1 - i : i));
            image.setPixel(x, y, qRgb(channel(value, masks[0]), channel(value, masks[1]), channel(value, masks[2])));
        }
    }
    return image;
}
