// Playback control driven through the window, with the open dialog answered by the test.
#include "playback/media_player.h"
#include "support/canvas_pointer.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/long_mp3.h"
#include "support/qstring_printer.h"
#include "support/rendered_text.h"
#include "support/wait_for.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/canvas_widget.h"
#include "window/file_dialog_control.h"
#include "window/main_window.h"
#include "window/playback_control.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QRgb blue = qRgb(0, 0, 255);
constexpr QRgb green = qRgb(0, 255, 0);

class PlaybackControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.dialog().setRunner([this](const FileDialogRequest &request) {
            requests.push_back(request);
            if (duringNextLoad) {
                // Runs while the file loads, before the player says it is loaded.
                QTimer::singleShot(0, &window, duringNextLoad);
                duringNextLoad = nullptr;
            }
            return answer;
        });
        window.playback().setWarningSink([this](const QString &text) { warnings << text; });
        window.onMainWindowCreated();
    }

    void send(QEvent::Type type, int x, int y)
    {
        sendPointerEvent(window.canvasWidget(), type, x, y,
                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
    }
    void click(int x, int y)
    {
        send(QEvent::MouseMove, x, y);
        send(QEvent::MouseButtonPress, x, y);
        send(QEvent::MouseButtonRelease, x, y);
    }
    void pressPlayLoad() { click(50, 115); }
    void pressPause() { click(150, 115); }
    void pressStop() { click(250, 115); }
    void pressOnStrip(int x, int y = 177)
    {
        send(QEvent::MouseButtonPress, x, y);
        send(QEvent::MouseButtonRelease, x, y);
    }

    void load(const QString &fixture)
    {
        answer = fixturePath(fixture);
        pressPlayLoad();
        ASSERT_TRUE(waitFor([&] { return !player().isLoading(); }));
        ASSERT_EQ(window.pathBox().text(), fixturePath(fixture));
    }

    MediaPlayer &player() { return window.player(); }
    QRgb pixel(int x, int y) { return window.canvas().pixel(x, y); }

    // The row of the time texts and the ruler under it: what a load writes on the canvas.
    QImage timesAndRuler() { return window.canvas().image().copy(0, 130, 310, 70); }

    TimelineRuler ruler;
    MainWindow window{ruler};
    std::optional<QString> answer;
    std::vector<FileDialogRequest> requests;
    std::function<void()> duringNextLoad;
    QStringList warnings;
};

} // namespace

TEST_F(PlaybackControlTest, CancelledOpenDialogChangesNothing)
{
    DrawingSurface &canvas = window.canvas();
    send(QEvent::MouseMove, 50, 115);
    canvas.clearRectangle(270, 1, 38, 18); // so a redraw of the close button would show
    const QImage before = canvas.snapshot();
    send(QEvent::MouseButtonPress, 50, 115);
    send(QEvent::MouseButtonRelease, 50, 115);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].dialogType, FileDialogType::Open);
    EXPECT_EQ(requests[0].nameFilters, QStringList{QStringLiteral("MP3 (*.mp3)")});
    EXPECT_TRUE(window.pathBox().text().isEmpty());
    EXPECT_FALSE(window.startButton().isEnabled());
    EXPECT_EQ(player().status(), MediaPlayer::Status::NotReady);
    EXPECT_FALSE(window.clock().isActive());
    // The buttons show their hover look again, but the close button was not redrawn.
    EXPECT_EQ(canvas.image().copy(270, 1, 38, 18), before.copy(270, 1, 38, 18));
}

TEST_F(PlaybackControlTest, LoadOpensWithoutPlayingAndEnablesTheStartButton)
{
    load(QStringLiteral("cbr.mp3"));
    EXPECT_EQ(player().status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(player().position(), 0);
    EXPECT_GT(player().length(), 6000);
    EXPECT_TRUE(window.startButton().isEnabled());
    EXPECT_FALSE(window.endButton().isEnabled());
    EXPECT_FALSE(window.clock().isActive());
    EXPECT_EQ(ruler.positionList(), std::vector<int>{0});
    EXPECT_EQ(pixel(5, 190), blue); // the cursor, blue at step 0
    // A second PlayLoad plays and never asks for a file again.
    pressPlayLoad();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(player().status(), MediaPlayer::Status::Playing);
    EXPECT_TRUE(window.clock().isActive());
    EXPECT_EQ(window.clock().interval(), 1000);
    EXPECT_EQ(pixel(5, 190), green);
}

TEST_F(PlaybackControlTest, ClockAndCursorFollowPlayback)
{
    load(QStringLiteral("long205.mp3"));
    pressOnStrip(155); // step 50
    pressPlayLoad();
    QTRY_VERIFY_WITH_TIMEOUT(ruler.cursorPercent() >= 50, 15000);
    EXPECT_LE(ruler.cursorPercent(), 51);
    EXPECT_EQ(pixel(3 * ruler.cursorPercent() + 5, 190), green);
}

TEST_F(PlaybackControlTest, PauseThenPlayLoadResumesWhereItPaused)
{
    load(QStringLiteral("long205.mp3"));
    pressOnStrip(65); // step 20: 41 s
    pressPlayLoad();
    QTRY_VERIFY_WITH_TIMEOUT(player().position() > 41300, 15000);
    pressPause();
    EXPECT_EQ(player().status(), MediaPlayer::Status::Paused);
    EXPECT_FALSE(window.clock().isActive());
    const int pausedAt = player().position();
    pressPlayLoad();
    EXPECT_EQ(player().status(), MediaPlayer::Status::Playing);
    EXPECT_GE(player().position(), pausedAt - 50);
    EXPECT_LT(player().position(), pausedAt + 500);
}

TEST_F(PlaybackControlTest, StopRewindsMovesTheCursorHomeAndClearsTheBand)
{
    load(QStringLiteral("long205.mp3"));
    pressOnStrip(155);
    pressPlayLoad();
    QTRY_VERIFY_WITH_TIMEOUT(ruler.cursorPercent() >= 50, 15000);
    DrawingSurface &canvas = window.canvas();
    canvas.setPenColour(0);
    canvas.drawLine(100, 220, 200, 220); // stands for the cut marks under the ruler
    pressStop();
    EXPECT_EQ(player().status(), MediaPlayer::Status::Stopped);
    EXPECT_FALSE(window.clock().isActive());
    EXPECT_EQ(ruler.cursorPercent(), 0);
    EXPECT_EQ(pixel(5, 190), green);
    DrawingSurface skin;
    paintBackground(skin);
    EXPECT_EQ(pixel(150, 220), skin.pixel(150, 220));
    pressPlayLoad();
    EXPECT_EQ(player().status(), MediaPlayer::Status::Playing);
    EXPECT_LT(player().position(), 1000);
}

TEST_F(PlaybackControlTest, PressOnTheStripSeeksByWholeSeconds)
{
    load(QStringLiteral("long205.mp3"));
    ASSERT_EQ(player().lengthSeconds(), 205);
    struct Case
    {
        int x, y;
        int expectedMs;
    };
    const Case cases[] = {{305, 177, 205000}, {8, 177, 2050},     {6, 177, 0},
                          {7, 177, 0},        {155, 167, 102500}, {155, 187, 102500}};
    for (const auto &c : cases) {
        pressPause();
        pressOnStrip(c.x, c.y);
        EXPECT_EQ(player().status(), MediaPlayer::Status::Playing) << c.x;
        EXPECT_GE(player().position(), c.expectedMs) << c.x;
        EXPECT_LT(player().position(), c.expectedMs + 400) << c.x;
    }
    // Outside the strip nothing is sought, whatever the state.
    pressStop();
    for (const QPoint at : {QPoint(4, 177), QPoint(200, 188), QPoint(306, 177), QPoint(200, 166)}) {
        pressOnStrip(at.x(), at.y());
        EXPECT_EQ(player().status(), MediaPlayer::Status::Stopped) << at.x() << "," << at.y();
    }
}

// A release queued behind a press that seeks while playing is handled right after it. The press
// must not set a drag after its own release, or the window would follow the pointer with no
// button held.
TEST_F(PlaybackControlTest, AReleaseHandledDuringTheSeekLeavesNoDrag)
{
    load(QStringLiteral("long205.mp3"));
    pressPlayLoad();
    ASSERT_EQ(player().status(), MediaPlayer::Status::Playing);

    const QPointF at(155, 177);
    QCoreApplication::postEvent(&window.canvasWidget(),
                                new QMouseEvent(QEvent::MouseButtonRelease, at, window.canvasWidget().mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    send(QEvent::MouseButtonPress, 155, 177);
    QCoreApplication::processEvents();

    EXPECT_FALSE(window.pointerRouter().isDragging());
    const QPoint before = window.pos();
    send(QEvent::MouseMove, 180, 190);
    EXPECT_EQ(window.pos(), before);
    EXPECT_EQ(player().status(), MediaPlayer::Status::Playing);
}

// Stopped or paused, a press on the strip plays from there, and the cursor and the position clock
// follow from the clock's next tick: counted in ticks, so a slow machine only takes longer.
TEST_F(PlaybackControlTest, APressOnTheStripStartsTheClockWhenStoppedOrPaused)
{
    load(QStringLiteral("long205.mp3"));
    int ticks = 0;
    QObject::connect(&window.clock(), &QTimer::timeout, [&] { ++ticks; });
    const QRect positionClock(255, 132, 55, 23);
    struct Case
    {
        const char *state;
        std::function<void()> reach;
        int x;
        int step;
    };
    const Case cases[] = {
        {"stopped", [this] { pressStop(); }, 155, 50},
        {"paused", [this] { pressPause(); }, 65, 20},
        {"stopped again", [this] { pressStop(); }, 245, 80},
        {"paused again", [this] { pressPause(); }, 125, 40},
    };
    for (const Case &c : cases) {
        c.reach();
        const QImage clockBefore = window.canvas().image().copy(positionClock);
        const int ticksBefore = ticks;
        pressOnStrip(c.x);
        EXPECT_EQ(player().status(), MediaPlayer::Status::Playing) << c.state;
        EXPECT_TRUE(window.clock().isActive()) << c.state;
        EXPECT_EQ(window.clock().interval(), 1000) << c.state;
        // The steps of the cases lie far apart, so the cursor near the sought one has left the last.
        // The strip seeks by whole seconds and the cursor follows the exact length, a little over
        // 205 s, so right after the seek it may stand one step short.
        const auto nearTheStep = [&] {
            return ruler.cursorPercent() >= c.step - 1 && ruler.cursorPercent() < c.step + 5;
        };
        EXPECT_TRUE(waitFor([&] { return nearTheStep() || ticks - ticksBefore > 2; })) << c.state;
        EXPECT_TRUE(nearTheStep()) << c.state << ": the cursor stood at " << ruler.cursorPercent();
        EXPECT_LE(ticks - ticksBefore, 2) << c.state;
        EXPECT_NE(window.canvas().image().copy(positionClock), clockBefore) << c.state << ": the clock stood still";
    }
}

TEST_F(PlaybackControlTest, PauseWhenNotPlayingPausesNothingButStopsTheClock)
{
    load(QStringLiteral("cbr.mp3"));
    window.clock().start(1000);
    pressPause();
    EXPECT_EQ(player().status(), MediaPlayer::Status::Stopped);
    EXPECT_FALSE(window.clock().isActive());
}

// Whatever keeps a file from opening is told in one warning; nothing looks loaded, and the next
// PlayLoad asks for a file again.
TEST_F(PlaybackControlTest, AFileThatDoesNotOpenIsToldOnceAndLeavesEverythingAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString directory = folder.filePath(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString locked = folder.filePath(QStringLiteral("locked.mp3"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("cbr.mp3")), locked));
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);

    // Each message names the file and what is wrong with it.
    const auto told = [](const QString &path, const char *reason) {
        return QStringLiteral("无法打开“%1”：%2").arg(path, QString::fromUtf8(reason));
    };
    const QString notMp3 = fixturePath(QStringLiteral("not_mp3.mp3"));
    const QString empty = fixturePath(QStringLiteral("empty.mp3"));
    const QString vanished = folder.filePath(QStringLiteral("vanished.mp3"));
    struct Case
    {
        QString path;
        QString told;
    };
    std::vector<Case> cases = {
        {notMp3, told(notMp3, "不是可以解码的 MP3 文件。")},
        {empty, told(empty, "文件是空的。")},
        {vanished, told(vanished, "文件不存在。")},
        {pipe, told(pipe, "这不是普通文件。")},
        {directory, told(directory, "这是一个文件夹，不是文件。")},
    };
    // Permissions do not stop root from reading.
    if (geteuid() != 0)
        cases.push_back({locked, told(locked, "没有读取该文件的权限。")});

    for (const Case &c : cases) {
        warnings.clear();
        const size_t asked = requests.size();
        const QImage before = timesAndRuler();
        answer = c.path;
        pressPlayLoad();
        EXPECT_TRUE(waitFor([&] { return !player().isLoading(); })) << c.path.toStdString();
        EXPECT_EQ(requests.size(), asked + 1) << c.path.toStdString();
        EXPECT_EQ(warnings, QStringList{c.told}) << c.path.toStdString();
        EXPECT_TRUE(window.pathBox().text().isEmpty()) << c.path.toStdString();
        EXPECT_FALSE(window.startButton().isEnabled()) << c.path.toStdString();
        EXPECT_FALSE(window.clock().isActive()) << c.path.toStdString();
        EXPECT_EQ(player().status(), MediaPlayer::Status::NotReady) << c.path.toStdString();
        EXPECT_EQ(timesAndRuler(), before) << "no total, clock or cursor for " << c.path.toStdString();
        EXPECT_TRUE(ruler.positionList().empty()) << c.path.toStdString();
    }

    // PlayLoad still asks, a good file then loads, and after it PlayLoad only plays.
    warnings.clear();
    load(QStringLiteral("cbr.mp3"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(window.startButton().isEnabled());
    const size_t asked = requests.size();
    pressPlayLoad();
    EXPECT_EQ(requests.size(), asked);
    EXPECT_EQ(player().status(), MediaPlayer::Status::Playing);
}

// The window keeps working while a file loads, so PlayLoad can be released again meanwhile: that
// press neither asks for a second file nor plays the one that is still loading.
TEST_F(PlaybackControlTest, PlayLoadDuringALoadIsIgnored)
{
    bool pressedDuringTheLoad = false;
    duringNextLoad = [&] {
        pressedDuringTheLoad = window.pathBox().text().isEmpty() && player().status() == MediaPlayer::Status::NotReady;
        pressPlayLoad();
    };
    load(QStringLiteral("long205.mp3"));
    ASSERT_TRUE(pressedDuringTheLoad);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(player().status(), MediaPlayer::Status::Stopped);
    EXPECT_FALSE(window.clock().isActive());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PlaybackControlTest, LoadWritesTheTotalTimeAndAZeroClock)
{
    const QImage before = window.canvas().snapshot();
    load(QStringLiteral("long205.mp3"));
    // 205.5 s: 3 minutes 25 seconds.
    const QImage expected =
        withTextsWritten(before, window.canvas().font(),
                         {{{10, 135}, QStringLiteral("总时间：[03:25]")}, {{260, 135}, QStringLiteral("00:00")}});
    // The row of the time texts, from under the transport buttons to just above the cursor's reach.
    const QRect row(0, 132, 310, 23);
    EXPECT_EQ(window.canvas().image().copy(row), expected.copy(row));
}

TEST_F(PlaybackControlTest, EachTickWritesThePositionOverAClearedClock)
{
    const QImage skin = window.canvas().snapshot();
    load(QStringLiteral("long205.mp3"));
    pressOnStrip(125); // step 40: 82 s
    pressPause();
    ASSERT_EQ(player().status(), MediaPlayer::Status::Paused);
    const int positionMs = player().position();
    // What the previous second wrote, for the tick to clear.
    DrawingSurface &canvas = window.canvas();
    canvas.setPenColour(0);
    for (int y = 136; y < 154; y += 3)
        canvas.drawLine(261, y, 309, y);

    window.playback().timerTick();

    const QString shown = QString::asprintf("%02d:%02d", positionMs / 60000, positionMs / 1000 % 60);
    ASSERT_EQ(shown, QStringLiteral("01:22"));
    const QImage expected = withTextsWritten(skin, canvas.font(), {{{260, 135}, shown}});
    const QRect clock(255, 132, 55, 23);
    EXPECT_EQ(canvas.image().copy(clock), expected.copy(clock));
}

// A load shows the wait cursor over the window from the open until the player says how it ended,
// while the event loop keeps turning: the window never waits for the scan.
TEST(LoadFeedback, TheWaitCursorFollowsTheLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("long.mp3"));
    // About 30 MB: a scan long enough to look at the cursor a few times meanwhile.
    ASSERT_GT(writeLongMp3(path, 300), 0);
    const struct
    {
        QString path;
        bool loads;
    } cases[] = {{path, true}, {fixturePath(QStringLiteral("not_mp3.mp3")), false}};
    for (const auto &c : cases) {
        TimelineRuler ruler;
        MainWindow window(ruler);
        QStringList warnings;
        window.playback().setWarningSink([&](const QString &text) { warnings << text; });
        int turnsWhileLoading = 0;
        bool waitCursorThroughout = true;
        QTimer sampler;
        sampler.setInterval(5);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!window.player().isLoading())
                return;
            ++turnsWhileLoading;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            waitCursorThroughout = waitCursorThroughout && cursor && cursor->shape() == Qt::WaitCursor;
        });
        window.dialog().setRunner([&](const FileDialogRequest &) { return std::optional<QString>(c.path); });
        window.onMainWindowCreated();
        sampler.start();
        sendPointerEvent(window.canvasWidget(), QEvent::MouseButtonPress, 50, 115, Qt::LeftButton);
        sendPointerEvent(window.canvasWidget(), QEvent::MouseButtonRelease, 50, 115, Qt::NoButton);
        ASSERT_TRUE(window.player().isLoading()) << "the press waited for the load";
        ASSERT_TRUE(waitFor([&] { return !window.player().isLoading(); }, 120000));
        sampler.stop();
        EXPECT_TRUE(waitCursorThroughout) << c.path.toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored when the load ends";
        EXPECT_EQ(window.pathBox().text().isEmpty(), !c.loads);
        EXPECT_EQ(warnings.isEmpty(), c.loads);
        if (c.loads) {
            EXPECT_GE(turnsWhileLoading, 3) << "the event loop stood still during the load";
        }
    }
}

TEST(TimerPeriod, ZeroStopsAndTheSamePeriodDoesNotRestart)
{
    QTimer timer;
    setTimerPeriod(timer, 1000);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);
    QTest::qWait(300);
    const int remaining = timer.remainingTime();
    setTimerPeriod(timer, 1000);
    EXPECT_LE(timer.remainingTime(), remaining); // not restarted
    setTimerPeriod(timer, 500);
    EXPECT_EQ(timer.interval(), 500);
    setTimerPeriod(timer, 0);
    EXPECT_FALSE(timer.isActive());
    setTimerPeriod(timer, -3);
    EXPECT_FALSE(timer.isActive());
}

TEST(DialogFilter, BarSeparatedPairsBecomeQtFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("MP3|*.mp3"), {QStringLiteral("MP3 (*.mp3)")}},
        {QStringLiteral("MP3|*.mp3||"), {QStringLiteral("MP3 (*.mp3)")}},
        {QStringLiteral("MP3|*.mp3  "), {QStringLiteral("MP3 (*.mp3)")}},
        {QStringLiteral("Audio|*.mp3;*.mp2|All|*.*"),
         {QStringLiteral("Audio (*.mp3 *.mp2)"), QStringLiteral("All (*.*)")}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameFiltersFromDialogFilter(c.filter), c.expected) << c.filter.toStdString();
}

TEST(FileDialogControl, KeepsTheNameOnCancelAndTakesTheChoiceOnOk)
{
    FileDialogControl dialog(nullptr);
    dialog.setDialogFileName(QStringLiteral("/tmp/proposed.mp3"));
    std::optional<QString> answer;
    QString shownName;
    dialog.setRunner([&](const FileDialogRequest &request) {
        shownName = request.initialName;
        return answer;
    });
    EXPECT_FALSE(dialog.runFileDialog());
    EXPECT_EQ(dialog.dialogFileName(), QStringLiteral("/tmp/proposed.mp3"));
    EXPECT_EQ(shownName, QStringLiteral("/tmp/proposed.mp3"));
    answer = QStringLiteral("/tmp/chosen.mp3");
    EXPECT_TRUE(dialog.runFileDialog());
    EXPECT_EQ(dialog.dialogFileName(), QStringLiteral("/tmp/chosen.mp3"));
}
