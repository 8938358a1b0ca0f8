// The window's keys, pressed as a user would, run the very actions of the pointer.
#include "playback/media_player.h"
#include "support/fixtures.h"
#include "support/qstring_printer.h"
#include "support/wait_for.h"
#include "timeline/timeline_ruler.h"
#include "window/canvas_widget.h"
#include "window/key_shortcuts.h"
#include "window/main_window.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Status = MediaPlayer::Status;

class KeyShortcutsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.dialog().setRunner([this](const FileDialogRequest &request) {
            requests.push_back(request);
            return request.dialogType == FileDialogType::Open ? answer : std::nullopt;
        });
        window.cutSaving().setWarningSink([this](const QString &text) { warnings << text; });
        // Without a sound server the first play says so; that is not what these tests look at.
        window.playback().setWarningSink([this](const QString &text) { playbackWarnings << text; });
        window.onMainWindowCreated();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)); // keys of a window act while it is active
    }

    // The key goes where the window has its focus, as a user's would.
    void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, pressed, modifiers);
    }
    void load()
    {
        answer = fixturePath(QStringLiteral("cbr.mp3"));
        key(Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return !window.player().isLoading(); }));
        ASSERT_EQ(window.pathBox().text(), *answer);
    }

    TimelineRuler ruler;
    MainWindow window{ruler};
    std::optional<QString> answer;
    std::vector<FileDialogRequest> requests;
    QStringList warnings;
    QStringList playbackWarnings;
};

} // namespace

TEST_F(KeyShortcutsTest, SpaceOpensTheDialogWhileNothingIsLoaded)
{
    key(Qt::Key_Space); // cancelled
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].dialogType, FileDialogType::Open);
    EXPECT_TRUE(window.pathBox().text().isEmpty());
    EXPECT_NE(window.player().status(), Status::Playing);

    load();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(window.startButton().isEnabled());
    EXPECT_NE(window.player().status(), Status::Playing); // loading does not play
}

TEST_F(KeyShortcutsTest, SpacePlaysAndPausesEscapeStops)
{
    load();
    window.startButton().setFocus(); // Space is the window's key even on a focused push button
    ASSERT_TRUE(window.startButton().hasFocus());
    struct Step
    {
        Qt::Key key;
        Status status;
        bool clockRuns;
    };
    const Step steps[] = {
        {Qt::Key_Space, Status::Playing, true},   {Qt::Key_Space, Status::Paused, false},
        {Qt::Key_Space, Status::Playing, true},   {Qt::Key_Escape, Status::Stopped, false},
        {Qt::Key_Escape, Status::Stopped, false}, {Qt::Key_Space, Status::Playing, true},
        {Qt::Key_Escape, Status::Stopped, false},
    };
    int index = 0;
    for (const Step &step : steps) {
        key(step.key);
        EXPECT_EQ(window.player().status(), step.status) << "step " << index;
        EXPECT_EQ(window.clock().isActive(), step.clockRuns) << "step " << index;
        ++index;
    }
    EXPECT_EQ(requests.size(), 1u); // only the first load asked for a file
}

TEST_F(KeyShortcutsTest, MarkAndSaveKeysClickTheirButtonsOnlyWhenEnabled)
{
    load();
    key(Qt::Key_Space);
    window.pathBox().setFocus(); // a click in the path box gives it the focus; the keys still act
    ASSERT_TRUE(window.pathBox().hasFocus());
    QSignalSpy start(&window.startButton(), &QPushButton::clicked);
    QSignalSpy end(&window.endButton(), &QPushButton::clicked);
    QSignalSpy save(&window.saveButton(), &QPushButton::clicked);
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int starts, ends, saves;
    };
    const Step steps[] = {
        {Qt::Key_BracketRight, Qt::NoModifier, 0, 0, 0}, // 结束位置 is still disabled
        {Qt::Key_S, Qt::ControlModifier, 0, 0, 0},       // so is 保存
        {Qt::Key_BracketLeft, Qt::NoModifier, 1, 0, 0},  // marks the start, enables 结束位置
        {Qt::Key_BracketLeft, Qt::NoModifier, 1, 0, 0},  // 起始位置 is disabled now
        {Qt::Key_BracketRight, Qt::NoModifier, 1, 1, 0}, // marks the end, enables 保存
        {Qt::Key_S, Qt::ControlModifier, 1, 1, 1},       // the save dialog
    };
    int index = 0;
    for (const Step &step : steps) {
        if (step.key == Qt::Key_BracketRight && window.endButton().isEnabled()) {
            // A few frames after the start, so that the marked range is not empty.
            const int startMs = window.player().position();
            ASSERT_TRUE(waitFor([&] { return window.player().position() > startMs + 300; }));
        }
        key(step.key, step.modifiers);
        EXPECT_EQ(start.count(), step.starts) << "step " << index;
        EXPECT_EQ(end.count(), step.ends) << "step " << index;
        EXPECT_EQ(save.count(), step.saves) << "step " << index;
        ++index;
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(window.saveButton().isEnabled());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].dialogType, FileDialogType::Save);
}

TEST_F(KeyShortcutsTest, CtrlQClosesThePlayerThenTheWindow)
{
    load();
    key(Qt::Key_Space);
    ASSERT_EQ(window.player().status(), Status::Playing);
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(window.player().status(), Status::NotReady);
    EXPECT_TRUE(window.isVisible()); // the close takes effect once the key's handler has returned
    EXPECT_TRUE(waitFor([&] { return !window.isVisible(); }));
}

TEST_F(KeyShortcutsTest, TooltipsTellTheKeys)
{
    EXPECT_EQ(window.startButton().toolTip(), QStringLiteral("快捷键：["));
    EXPECT_EQ(window.endButton().toolTip(), QStringLiteral("快捷键：]"));
    EXPECT_EQ(window.saveButton().toolTip(), QStringLiteral("快捷键：Ctrl+S"));

    struct Case
    {
        QPoint at;
        QString shown;
    };
    const Case cases[] = {{{50, 115}, QStringLiteral("快捷键：Space")},
                          {{150, 115}, QStringLiteral("快捷键：Space")},
                          {{250, 115}, QStringLiteral("快捷键：Esc")},
                          {{150, 60}, QString()}};
    CanvasWidget &canvas = window.canvasWidget();
    for (const Case &c : cases) {
        QHelpEvent help(QEvent::ToolTip, c.at, canvas.mapToGlobal(c.at));
        QCoreApplication::sendEvent(&canvas, &help);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); })) << c.at.x(); // fades out
        } else {
            EXPECT_TRUE(QToolTip::isVisible()) << c.at.x();
            EXPECT_EQ(QToolTip::text(), c.shown) << c.at.x();
        }
    }
}
