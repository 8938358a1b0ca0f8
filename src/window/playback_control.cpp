#include "window/playback_control.h"

#include "layout/canvas_layout.h"
#include "playback/media_player.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/clock_text.h"
#include "timeline/timeline_ruler.h"
#include "window/file_dialog_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

void setTimerPeriod(QTimer &timer, int periodMs)
{
    if (periodMs <= 0) {
        timer.stop();
        return;
    }
    if (timer.isActive() && timer.interval() == periodMs)
        return;
    timer.start(periodMs);
}

namespace {

// Shows the wait cursor from `delayMs` after its making until its end, so that a quick load does
// not flicker it. Its timer fires in the event loop that the load turns.
class DelayedWaitCursor
{
public:
    explicit DelayedWaitCursor(int delayMs)
    {
        m_delay.setSingleShot(true);
        QObject::connect(&m_delay, &QTimer::timeout, [this] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_shown = true;
        });
        m_delay.start(delayMs);
    }
    ~DelayedWaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    DelayedWaitCursor(const DelayedWaitCursor &) = delete;
    DelayedWaitCursor &operator=(const DelayedWaitCursor &) = delete;

private:
    QTimer m_delay;
    bool m_shown = false;
};

// What is wrong with a file that did not open; empty for None.
QString openFailureReason(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::NotFound:
        return QStringLiteral("文件不存在。");
    case OpenFailure::Folder:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case OpenFailure::NoPermission:
        return QStringLiteral("没有读取该文件的权限。");
    case OpenFailure::NotRegular:
        return QStringLiteral("这不是普通文件。");
    case OpenFailure::Unreadable:
        return QStringLiteral("读取该文件时出错。");
    case OpenFailure::Empty:
        return QStringLiteral("文件是空的。");
    case OpenFailure::NotMp3:
        return QStringLiteral("不是可以解码的 MP3 文件。");
    case OpenFailure::None:
        break;
    }
    return {};
}

} // namespace

QString openFailureText(OpenFailure failure, const QString &path)
{
    const QString reason = openFailureReason(failure);
    return reason.isEmpty() ? QString() : QStringLiteral("无法打开“%1”：%2").arg(path, reason);
}

PlaybackControl::PlaybackControl(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_warn(warningBoxOver(&controls.pathBox, QStringLiteral("打开")))
{}

bool PlaybackControl::runButtonAction(TransportButton button)
{
    switch (button) {
    case TransportButton::PlayLoad:
        return playLoadAction();
    case TransportButton::Pause:
        pauseAction();
        break;
    case TransportButton::Stop:
        stopAction();
        break;
    case TransportButton::None:
        break;
    }
    return true;
}

bool PlaybackControl::hasFile() const
{
    // A load under way counts: a run loads one file, and the box fills only once it has opened.
    return m_loading || !m_controls.pathBox.text().isEmpty();
}

bool PlaybackControl::playLoadAction()
{
    if (m_loading)
        return true;
    if (m_controls.pathBox.text().isEmpty())
        return loadFromDialog();
    play();
    return true;
}

bool PlaybackControl::loadFromDialog()
{
    FileDialogControl &dialog = m_controls.dialog;
    dialog.setDialogType(FileDialogType::Open);
    dialog.setDialogFilter(QStringLiteral("MP3|*.mp3"));
    if (!dialog.runFileDialog())
        return false;
    loadFile(QFile::encodeName(dialog.dialogFileName()));
    return true;
}

void PlaybackControl::loadFile(const QByteArray &nativePath)
{
    // For showing only: a name that is not valid UTF-8 shows replacement marks where it cannot.
    const QString shownPath = QFile::decodeName(nativePath);
    if (!openShowingWork(nativePath)) {
        // Nothing was loaded: the box stays empty, so the next PlayLoad opens the dialog again.
        // An open overtaken by another or by the player's end has no failure and nothing to tell.
        if (const QString reason = openFailureText(m_controls.player.lastOpenFailure(), shownPath);
            !reason.isEmpty())
            m_warn(reason);
        return;
    }
    m_controls.pathBox.setText(shownPath);
    emit fileLoaded(nativePath);
    m_controls.ruler.moveCursor(m_controls.canvas, 0, colour::blue);
    m_controls.canvas.writeTextAt(
        layout::totalTimeAt.x(), layout::totalTimeAt.y(),
        QStringLiteral("总时间：[%1]").arg(clockTextFromSeconds(m_controls.player.lengthSeconds())));
    m_controls.canvas.writeTextAt(layout::positionClock.left(), layout::positionClock.top(), QStringLiteral("00:00"));
    m_controls.startButton.setEnabled(true);
    QCoreApplication::processEvents();
}

bool PlaybackControl::openShowingWork(const QByteArray &nativePath)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    const DelayedWaitCursor waitCursor(waitCursorDelayMs);
    return m_controls.player.open(nativePath);
}

void PlaybackControl::play()
{
    m_controls.ruler.moveCursor(m_controls.canvas, m_controls.ruler.firstRecordedStep(), colour::green);

    const MediaPlayer::Status status = m_controls.player.status();
    if (status == MediaPlayer::Status::Paused || status == MediaPlayer::Status::Stopped)
        m_controls.player.play(-1);
    setTimerPeriod(m_controls.clock, 1000);
}

void PlaybackControl::pauseAction()
{
    if (m_controls.player.status() == MediaPlayer::Status::Playing)
        m_controls.player.togglePause();
    setTimerPeriod(m_controls.clock, 0);
}

void PlaybackControl::stopAction()
{
    m_controls.player.stop();
    m_controls.ruler.moveCursor(m_controls.canvas, 0, colour::green);
    setTimerPeriod(m_controls.clock, 0);
    emit stopped();
}

void PlaybackControl::seekStep(int x, int y)
{
    if (!layout::seekStrip.contains(x, y))
        return;
    const int step = layout::stepAtX(x);
    const int lengthSeconds = m_controls.player.lengthSeconds();
    // Whole seconds, in this order, as the ruler's steps are hundredths of them.
    const double positionMs = double(step) * lengthSeconds / 100.0 * 1000.0;
    m_controls.player.play(int(positionMs));
    // From any state the press plays, so the clock runs too: the cursor and the position clock
    // follow what is heard from the next tick on. A running clock keeps its second.
    if (m_controls.player.status() == MediaPlayer::Status::Playing)
        setTimerPeriod(m_controls.clock, 1000);
}

void PlaybackControl::timerTick()
{
    DrawingSurface &canvas = m_controls.canvas;
    const QRect clock = layout::positionClock;
    canvas.clearRectangle(clock.left(), clock.top(), clock.width(), clock.height());
    canvas.writeTextAt(clock.left(), clock.top(), clockTextFromMilliseconds(m_controls.player.position()));

    const int positionMs = m_controls.player.position();
    const int lengthMs = m_controls.player.length();
    const int step = lengthMs == 0 ? 0 : int(double(positionMs) * 100.0 / lengthMs);
    m_controls.ruler.moveCursor(canvas, step, colour::green);
}
