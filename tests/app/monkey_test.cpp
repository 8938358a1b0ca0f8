// Ten thousand seeded random pointer events on the real program, under the X server and the
// PulseAudio of scripts/test.sh: hovers, clicks and short drags aimed mostly at the transport
// buttons, the ruler's seek strip and the three cutting buttons, with a file loaded so that
// play, pause, stop, seeks and marks really run, and dialogs dismissed as they come. The program
// must not end, must report no memory or undefined-behaviour error, and must keep repainting.
// The seed is printed first; QUENVOX_MONKEY_SEED=<seed> sends the same events again (a loaded
// machine may still time them differently).
#include "assets/skin_images.h"
#include "layout/canvas_layout.h"
#include "support/bitmaps.h"
#include "support/fixtures.h"
#include "support/program_under_x.h"
#include "support/wait_for.h"
#include "support/xdotool.h"
#include "support/xwd.h"
#include "surface/colour.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iostream>
#include <random>

namespace {

constexpr int monkeyEvents = 10000;
// Pointer events sent by one xdotool run; after each run the program must show it still answers.
constexpr int eventsPerBatch = 100;
// How far a drag carries the pointer while the button is down.
constexpr int dragReachPixels = 4;
// xdotool reads where the window stands and then moves the pointer; a drag the program handles
// in between shifts the window, and with it where the pointer lands. Nothing is aimed this close
// to the close box, so no move reaches it and no release can close the window.
constexpr int closeGuardPixels = 4 * dragReachPixels;
// The window is put back where it opened once it has been carried further than this.
constexpr int driftAllowedPixels = 100;

const std::array sanitizerReportMarks{QStringLiteral("ERROR: AddressSanitizer"), QStringLiteral("runtime error:"),
                                      QStringLiteral("LeakSanitizer")};

// The seed of QUENVOX_MONKEY_SEED, or one taken from the clock.
quint64 monkeySeed()
{
    bool given = false;
    const quint64 seed = qEnvironmentVariable("QUENVOX_MONKEY_SEED").toULongLong(&given);
    return given ? seed : quint64(QDateTime::currentMSecsSinceEpoch());
}

// The program with a home of its own; everything it writes on stdout and stderr goes to a file,
// which keeps a sanitizer's report.
class MonkeyProgram
{
public:
    MonkeyProgram(const QString &home, const QString &logPath)
        : m_logPath(logPath)
        , m_program(home, {}, logPath)
    {}

    QProcess &process() { return m_program.process(); }
    QStringList windows() const { return m_program.windows(); }

    bool hasEnded()
    {
        QCoreApplication::processEvents();
        return process().state() == QProcess::NotRunning;
    }

    // The first sanitizer report the program wrote, with what follows it; empty when there is none.
    QString sanitizerReport() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(log.readAll());
        qsizetype first = -1;
        for (const QString &mark : sanitizerReportMarks) {
            const qsizetype at = text.indexOf(mark);
            if (at >= 0 && (first < 0 || at < first))
                first = at;
        }
        if (first < 0)
            return {};
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), first) + 1;
        return text.mid(lineStart).split(QLatin1Char('\n')).mid(0, 60).join(QLatin1Char('\n'));
    }

    // Why the program can't go on: a sanitizer's report, or how it ended; empty while it runs well.
    // A program that reports waits until it has finished writing and ended.
    QString failure()
    {
        if (!hasEnded() && sanitizerReport().isEmpty())
            return {};
        process().waitForFinished(30000);
        const QString report = sanitizerReport();
        if (!report.isEmpty())
            return report;
        const QString end = process().exitStatus() == QProcess::CrashExit
            ? QStringLiteral("the program crashed (signal %1)").arg(process().exitCode())
            : QStringLiteral("the program ended with exit code %1").arg(process().exitCode());
        return end + QStringLiteral(":\n") + logTail();
    }

    // The last lines the program wrote.
    QString logTail() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        return lines.mid(qMax(0, int(lines.size()) - 40)).join(QLatin1Char('\n'));
    }

private:
    QString m_logPath;
    Program m_program;
};

// Where the monkey aims, in canvas pixels, and how often out of the sum of all weights.
struct Aim
{
    QRect area;
    int weight;
};

// Random pointer gestures as xdotool commands relative to the program's window. Each gesture
// first puts the window back where it opened, so that drags never carry it off the screen, where
// the pointer could not follow it.
class PointerMonkey
{
public:
    PointerMonkey(quint64 seed, QString window, QPoint home)
        : m_random(seed)
        , m_window(std::move(window))
        , m_home(home)
    {}

    // About `eventsPerBatch` pointer events. A batch ends after a press on 保存, whose dialog or
    // message must be dismissed before anything else is clicked.
    QStringList nextBatch(int &events)
    {
        QStringList commands;
        int batchEvents = 0;
        bool pressedSave = false;
        while (batchEvents < eventsPerBatch && !pressedSave) {
            commands << QStringLiteral("windowmove") << m_window << QString::number(m_home.x())
                     << QString::number(m_home.y());
            const QPoint at = nextPoint();
            moveTo(commands, at);
            ++batchEvents;
            const int gesture = number(0, 99);
            if (gesture >= 25) { // else a hover alone
                commands << QStringLiteral("mousedown") << QStringLiteral("1");
                ++batchEvents;
                if (gesture >= 80) {
                    moveTo(commands,
                           at
                               + QPoint(number(-dragReachPixels, dragReachPixels),
                                        number(-dragReachPixels, dragReachPixels)));
                    ++batchEvents;
                }
                commands << QStringLiteral("mouseup") << QStringLiteral("1");
                ++batchEvents;
                pressedSave = layout::saveButton.contains(at);
            }
            // Mostly back to back, so that a press can arrive while the last one is still handled.
            static constexpr std::array pausesMs{0, 0, 0, 5, 10, 25};
            const int pauseMs = pausesMs[std::size_t(number(0, int(pausesMs.size()) - 1))];
            if (pauseMs > 0)
                commands << QStringLiteral("sleep") << QString::number(pauseMs / 1000.0);
        }
        events += batchEvents;
        return commands;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    QPoint pointIn(const QRect &area) { return {number(area.left(), area.right()), number(area.top(), area.bottom())}; }

    QPoint nextPoint()
    {
        const QRect window(QPoint(0, 0), layout::windowSize);
        const QRect closeGuard(QPoint(layout::closeHitBox.left() - closeGuardPixels, 0),
                               QPoint(window.right(), layout::closeHitBox.bottom() + closeGuardPixels));
        const std::array aims{
            Aim{layout::transportHitBox(1), 12}, // 播放载入
            Aim{layout::transportHitBox(2), 12}, // 暂停
            Aim{layout::transportHitBox(3), 14}, // 停止
            Aim{layout::seekStrip, 24},
            Aim{layout::startButton, 8},
            Aim{layout::endButton, 8},
            Aim{layout::saveButton, 2},
            Aim{window, 20},
        };
        int pick = number(0, 99);
        for (const Aim &aim : aims) {
            if (pick < aim.weight) {
                QPoint at = pointIn(aim.area);
                while (closeGuard.contains(at))
                    at = pointIn(aim.area);
                return at;
            }
            pick -= aim.weight;
        }
        return window.center();
    }

    void moveTo(QStringList &commands, QPoint at) const
    {
        commands << QStringLiteral("mousemove") << QStringLiteral("--window") << m_window << QString::number(at.x())
                 << QString::number(at.y());
    }

    std::mt19937_64 m_random;
    QString m_window;
    QPoint m_home;
};

// Whether the left part of 播放载入, which its label does not reach, shows `look`: a skin
// bitmap whose red pixels are see-through.
bool showsButtonLook(const QString &window, const QImage &look)
{
    const QImage shown = windowPicture(window);
    const QRect button = layout::transportImage(1);
    if (shown.isNull() || !shown.rect().contains(button))
        return false;
    const QRgb key = colour::toQColor(colour::red).rgb();
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < layout::transportLabelOffset.x(); ++x) {
            const QRgb wanted = look.pixel(x, y);
            if (wanted != key && shown.pixel(button.left() + x, button.top() + y) != wanted)
                return false;
        }
    return true;
}

// Drives the program's main window and tells whether it still answers.
class MonkeyRun
{
public:
    MonkeyRun(MonkeyProgram &program, QString mainWindow)
        : m_program(program)
        , m_mainWindow(std::move(mainWindow))
        , m_home(windowGeometry(m_mainWindow).topLeft())
        , m_normalLook(decodedBitmap(buttonNormalImage))
        , m_hoverLook(decodedBitmap(buttonHoverImage))
    {}

    const QString &mainWindow() const { return m_mainWindow; }
    // Where the window opened, on the screen.
    QPoint home() const { return m_home; }
    int dismissedDialogs() const { return m_dismissedDialogs; }

    void send(const QStringList &commands) const { xdotool(commands); }

    void moveThrough(std::initializer_list<QPoint> points) const
    {
        QStringList commands;
        for (const QPoint point : points)
            commands << QStringLiteral("mousemove") << QStringLiteral("--window") << m_mainWindow
                     << QString::number(point.x()) << QString::number(point.y()) << QStringLiteral("sleep")
                     << QStringLiteral("0.02");
        send(commands);
    }

    void click(QPoint at) const
    {
        moveThrough({at + QPoint(1, 1), at});
        send({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // The window still answers: moved onto 播放载入, the button takes its hover look, and moved
    // off again its normal look. The pointer leaves the button before coming back, so at least
    // one of the two looks has to be painted anew. On the way, dialogs that block the window are
    // dismissed, and a window left following the pointer is let go and put back.
    bool answersHover()
    {
        const QPoint on = layout::transportImage(1).center();
        QDeadlineTimer deadline(120000);
        int holdMs = 200;
        const auto showsAfter = [&](QPoint first, QPoint second, const QImage &look) {
            while (!deadline.hasExpired() && !m_program.hasEnded()) {
                moveThrough({first, second});
                bool blocked = false;
                if (waitFor([&] { return showsButtonLook(m_mainWindow, look) || (blocked = hasDialog()); }, 2000)
                    && !blocked)
                    return true;
                if (!dismissDialogs())
                    return false;
                if (blocked)
                    continue;
                // The look may be late, or the window elsewhere: a whole click off the buttons,
                // held long enough to be handled before its release arrives, ends any drag, and
                // the window is put back.
                moveThrough({offButtons});
                send({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                      QString::number(holdMs / 1000.0), QStringLiteral("mouseup"), QStringLiteral("1")});
                holdMs = qMin(2 * holdMs, 5000);
                putBack();
            }
            return false;
        };
        return showsAfter(offButtons, on, m_hoverLook) && showsAfter(on, offButtons, m_normalLook);
    }

    // Puts the window back where it opened when drags have carried it away.
    void putBack() const
    {
        if ((windowGeometry(m_mainWindow).topLeft() - m_home).manhattanLength() > driftAllowedPixels)
            send(
                {QStringLiteral("windowmove"), m_mainWindow, QString::number(m_home.x()), QString::number(m_home.y())});
    }

    bool hasDialog() const { return m_program.windows() != QStringList{m_mainWindow}; }

    // Closes every window the program opened besides its main one (the save dialog, a message
    // box, a drop-down of either) with Escape. False when one stays.
    bool dismissDialogs()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            QStringList others = m_program.windows();
            others.removeAll(m_mainWindow);
            if (others.isEmpty())
                return true;
            ++m_dismissedDialogs;
            const QString dialog = others.last();
            // Keys go to the focused window; there is no window manager to give it the focus.
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            waitFor([&] { return !m_program.windows().contains(dialog); }, 5000);
        }
        return false;
    }

    // The probe above means something only if hovering changes the pixels it looks at.
    bool looksDiffer() const
    {
        const QRgb key = colour::toQColor(colour::red).rgb();
        for (int y = 0; y < m_normalLook.height(); ++y)
            for (int x = 0; x < layout::transportLabelOffset.x(); ++x)
                if (m_normalLook.pixel(x, y) != key && m_normalLook.pixel(x, y) != m_hoverLook.pixel(x, y))
                    return true;
        return false;
    }

private:
    // A point of the canvas between the path box and the transport buttons, where a press does nothing.
    static constexpr QPoint offButtons{layout::windowSize.width() / 2, layout::transportTop - 10};

    MonkeyProgram &m_program;
    QString m_mainWindow;
    QPoint m_home;
    QImage m_normalLook;
    QImage m_hoverLook;
    int m_dismissedDialogs = 0;
};

// Whether PulseAudio is playing a stream; only the program plays while this suite runs.
bool soundIsPlaying()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    return pactl.waitForFinished(10000) && !pactl.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

TEST(Monkey, TenThousandRandomPointerEventsNeitherCrashNorFreezeTheProgram)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the X server and PulseAudio of scripts/test.sh";

    const quint64 seed = monkeySeed();
    std::cout << "monkey seed " << seed << " (replay with QUENVOX_MONKEY_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE(QStringLiteral("monkey seed %1").arg(seed).toStdString());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    const QString source = home.path() + QStringLiteral("/staircase.mp3");
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("staircase.mp3")), source));

    MonkeyProgram program(home.path(), home.path() + QStringLiteral("/program.log"));
    ASSERT_TRUE(program.process().waitForStarted(10000));
    QStringList windows;
    ASSERT_TRUE(waitFor([&] { return !(windows = program.windows()).isEmpty(); }, 60000))
        << "no window appeared:\n"
        << program.logTail().toStdString();
    MonkeyRun run(program, windows.first());
    ASSERT_TRUE(run.looksDiffer()) << "the hover look of a transport button can't be told from the normal one";
    ASSERT_TRUE(run.answersHover()) << "the window never showed a transport button's hover look\n"
                                    << program.logTail().toStdString();

    // 播放载入 first opens the file: type the path into the open dialog's file-name box.
    const QPoint playLoad = layout::transportImage(1).center();
    run.click(playLoad);
    QString dialog;
    ASSERT_TRUE(waitFor(
        [&] {
            QStringList others = program.windows();
            others.removeAll(run.mainWindow());
            dialog = others.value(0);
            return !dialog.isEmpty();
        },
        60000))
        << "播放载入 opened no dialog";
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), source});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return !program.windows().contains(dialog); }, 60000)) << "the open dialog stayed";
    // Then it plays, so that the events below meet a program that plays, pauses and seeks.
    run.click(playLoad);
    ASSERT_TRUE(waitFor(soundIsPlaying, 60000)) << "the file never played";

    PointerMonkey monkey(seed, run.mainWindow(), run.home());
    QElapsedTimer clock;
    clock.start();
    int events = 0;
    int nextReport = 1000;
    while (events < monkeyEvents) {
        run.send(monkey.nextBatch(events));

        QString failure = program.failure();
        ASSERT_TRUE(failure.isEmpty()) << "after " << events << " events: " << failure.toStdString();
        run.putBack();
        const bool answers = run.answersHover();
        failure = program.failure();
        ASSERT_TRUE(failure.isEmpty()) << "after " << events << " events: " << failure.toStdString();
        ASSERT_TRUE(answers) << "the window stopped repainting after " << events << " events\n"
                             << program.logTail().toStdString();

        if (events >= nextReport) {
            std::cout << events << " events in " << clock.elapsed() / 1000 << " s, " << run.dismissedDialogs()
                      << " dialogs dismissed" << std::endl;
            nextReport += 1000;
        }
    }

    // The close box still ends the program, cleanly: no leak or error is reported on the way out.
    ASSERT_TRUE(run.dismissDialogs()) << "a dialog of the program stays open";
    run.click(layout::closeImage.center());
    ASSERT_TRUE(program.process().waitForFinished(60000))
        << "the close box did not end the program; its window "
        << (program.windows().isEmpty() ? "was gone" : "still showed") << "; what it wrote last:\n"
        << program.logTail().toStdString();
    EXPECT_TRUE(program.sanitizerReport().isEmpty()) << program.sanitizerReport().toStdString();
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.logTail().toStdString();
}
