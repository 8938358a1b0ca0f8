/*
 * Carries out the transport actions and keeps the ruler cursor and position clock in step with the
 * player. PlayLoad either runs the open dialog and starts a load through loadFile, or plays the
 * loaded file. The load then finishes in finishLoad or failLoad, which the player's loaded and
 * loadFailed signals call, and both of them empty m_loadingPath. The clock timer is started at
 * 1000 ms by play and by a seek that plays, and stopped by pause and stop; each tick redraws the
 * clock and moves the cursor to the matching hundredth of the length.
 */
#include "window/playback_control.h"

#include "layout/canvas_layout.h"
#include "playback/audio_output.h"
#include "playback/media_player.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/clock_text.h"
#include "timeline/timeline_ruler.h"
#include "window/file_dialog_control.h"
#include "window/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void setTimerPeriod(QTimer &timer, int periodMs)
{
    if (periodMs <= 0) {
        timer.stop();
        return;
    }
    // QTimer::start restarts an active timer, so this check keeps the phase of a timer already
    // running at this period.
    if (timer.isActive() && timer.interval() == periodMs)
        return;
    timer.start(periodMs);
}

namespace {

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
    // None breaks out to the empty return, which openFailureText turns into an empty text, so
    // failLoad shows no warning.
    case OpenFailure::None:
        break;
    }
    return {};
}

} // namespace

QString openFailureText(OpenFailure failure, const QString &path)
{
    const QString reason = openFailureReason(failure);
    // The path fills %1 and the reason %2; an empty reason gives a null QString rather than a
    // half-filled message.
    return reason.isEmpty() ? QString() : QStringLiteral("无法打开“%1”：%2").arg(path, reason);
}

PlaybackControl::PlaybackControl(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_warn(warningBoxOver(&controls.pathBox, QStringLiteral("打开")))
    , m_warnPlaying(warningBoxOver(&controls.pathBox, QStringLiteral("播放")))
{
    MediaPlayer &player = m_controls.player;
    connect(&player, &MediaPlayer::loading, this, [this] { showWaitCursor(true); });
    connect(&player, &MediaPlayer::loaded, this, &PlaybackControl::finishLoad);
    connect(&player, &MediaPlayer::loadFailed, this, &PlaybackControl::failLoad);
    connect(&player, &MediaPlayer::noSoundOutput, this, [this] {
        // std::exchange sets the flag and returns its old value, so only the first noSoundOutput
        // in this object's life warns; soundOutputLost below warns every time.
        if (!std::exchange(m_toldNoSoundOutput, true))
            tellSilence(QStringLiteral("没有声音输出：找不到声音服务器，播放将没有声音。"));
    });
    connect(&player, &MediaPlayer::soundOutputLost, this, [this] {
        tellSilence(QStringLiteral("声音输出已断开：播放继续，但没有声音。再次按“播放”可重新连接。"));
    });
}

// Restores the override cursor if a load was still pending, so the application is not left with a
// wait cursor.
PlaybackControl::~PlaybackControl() { showWaitCursor(false); }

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
    // A file still loading counts, so a PlayLoad press during the load does not open a second
    // dialog.
    return m_controls.session.hasFile() || m_controls.player.isLoading();
}

bool PlaybackControl::playLoadAction()
{
    // A press during a load does nothing and still counts as handled.
    if (m_controls.player.isLoading())
        return true;
    if (!m_controls.session.hasFile())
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
    // encodeName turns the dialog's text name into file-system bytes, the form the player and the
    // session keep.
    loadFile(QFile::encodeName(dialog.dialogFileName()));
    return true;
}

void PlaybackControl::loadFile(const QByteArray &nativePath)
{
    // The previous file goes first, so its marks, texts and path are gone before the new load
    // starts.
    closeLoadedFile();
    m_loadingPath = nativePath;
    m_controls.player.open(nativePath);
}

// What a first load finds: nothing playing, no marks, no texts beside the ruler, an empty box.
void PlaybackControl::closeLoadedFile()
{
    // Returns when no file has finished loading; a file that is only loading has no session yet.
    if (!m_controls.session.hasFile())
        return;
    stopAction();
    DrawingSurface &canvas = m_controls.canvas;
    const QRect clock = layout::positionClock;
    // One strip from the total-time text to the clock's right edge clears both texts, e.g.
    // totalTimeAt.x() = 10 and clock.right() = 99 give width 90, columns 10 to 99.
    canvas.clearRectangle(layout::totalTimeAt.x(), clock.top(), clock.right() + 1 - layout::totalTimeAt.x(),
                          clock.height());
    m_controls.player.close();
    m_controls.session.clear();
    m_controls.pathBox.clear();
    emit fileClosed();
}

void PlaybackControl::finishLoad()
{
    showWaitCursor(false);
    // The pending path moves into the session, which also records the identity of the file now
    // there, and m_loadingPath is left empty.
    m_controls.session.setLoaded(std::exchange(m_loadingPath, {}));
    m_controls.pathBox.setText(m_controls.session.path());
    // Blue marks a loaded file that is not playing; play, stop and ticks draw the cursor green.
    m_controls.ruler.moveCursor(m_controls.canvas, 0, colour::blue);
    m_controls.canvas.writeTextAt(
        layout::totalTimeAt.x(), layout::totalTimeAt.y(),
        QStringLiteral("总时间：[%1]").arg(clockTextFromSeconds(m_controls.player.lengthSeconds())));
    m_controls.canvas.writeTextAt(layout::positionClock.left(), layout::positionClock.top(), QStringLiteral("00:00"));
    m_controls.startButton.setEnabled(true);
    // Runs pending events so the new texts and the enabled button can be painted before the
    // handler returns.
    QCoreApplication::processEvents();
}

// Nothing was loaded: the box stays empty, so the next PlayLoad opens the dialog again.
void PlaybackControl::failLoad(OpenFailure reason)
{
    showWaitCursor(false);
    // For showing only: a name that is not valid UTF-8 shows replacement marks where it cannot.
    if (const QString text = openFailureText(reason, QFile::decodeName(std::exchange(m_loadingPath, {})));
        !text.isEmpty())
        m_warn(text);
}

void PlaybackControl::showWaitCursor(bool shown)
{
    // Qt stacks override cursors, so this guard keeps each setOverrideCursor paired with one
    // restoreOverrideCursor.
    if (shown == m_waitCursorShown)
        return;
    m_waitCursorShown = shown;
    if (shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void PlaybackControl::tellSilence(const QString &text)
{
    qCInfo(quenvoxAudio) << "told the user:" << text;
    m_warnPlaying(text);
}

void PlaybackControl::play()
{
    m_controls.ruler.moveCursor(m_controls.canvas, m_controls.ruler.firstRecordedStep(), colour::green);

    const MediaPlayer::Status status = m_controls.player.status();
    // Only a paused or stopped player is told to play; while it is already playing, only the
    // cursor and the timer are touched.
    if (status == MediaPlayer::Status::Paused || status == MediaPlayer::Status::Stopped)
        m_controls.player.play(-1);
    setTimerPeriod(m_controls.clock, 1000);
}

void PlaybackControl::pauseAction()
{
    // togglePause runs only from Playing, so pressing Pause never resumes a paused player.
    if (m_controls.player.status() == MediaPlayer::Status::Playing)
        m_controls.player.togglePause();
    setTimerPeriod(m_controls.clock, 0);
}

void PlaybackControl::stopAction()
{
    // Stop returns the cursor to step 0, halts the ticks and lets listeners drop the cut marks
    // through stopped().
    m_controls.player.stop();
    m_controls.ruler.moveCursor(m_controls.canvas, 0, colour::green);
    setTimerPeriod(m_controls.clock, 0);
    emit stopped();
}

void PlaybackControl::seekStep(int x, int y)
{
    // Presses outside the seek strip are ignored.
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
    // Read once, so that the clock and the cursor show the same moment.
    const int positionMs = m_controls.player.position();
    canvas.clearRectangle(clock.left(), clock.top(), clock.width(), clock.height());
    canvas.writeTextAt(clock.left(), clock.top(), clockTextFromMilliseconds(positionMs));

    const int lengthMs = m_controls.player.length();
    // A zero length is guarded; otherwise 30000 ms of 120000 ms gives step 25, with int truncating
    // any fraction.
    const int step = lengthMs == 0 ? 0 : int(double(positionMs) * 100.0 / lengthMs);
    m_controls.ruler.moveCursor(canvas, step, colour::green);
}
