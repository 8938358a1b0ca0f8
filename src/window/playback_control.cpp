#include "window/playback_control.h"

#include "layout/canvas_layout.h"
#include "playback/media_player.h"
#include "window/file_dialog_control.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/clock_text.h"
#include "timeline/timeline_ruler.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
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

PlaybackControl::PlaybackControl(const Controls &controls, QObject *parent)
    : QObject(parent), m_controls(controls)
{
}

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
    return !m_controls.pathBox.text().isEmpty(); // as PlayLoad tells
}

bool PlaybackControl::playLoadAction()
{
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
    loadFile(dialog.dialogFileName());
    return true;
}

void PlaybackControl::loadFile(const QString &chosenPath)
{
    m_controls.pathBox.setText(chosenPath);
    const QString path = m_controls.pathBox.text();
    m_controls.player.open(path);
    m_controls.ruler.moveCursor(m_controls.canvas, 0, colour::blue);
    m_controls.canvas.writeTextAt(layout::totalTimeAt.x(), layout::totalTimeAt.y(),
                                  QStringLiteral("总时间：[%1]")
                                      .arg(clockTextFromSeconds(m_controls.player.lengthSeconds())));
    m_controls.canvas.writeTextAt(layout::positionClock.left(), layout::positionClock.top(), QStringLiteral("00:00"));
    m_controls.startButton.setEnabled(true);
    QCoreApplication::processEvents();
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
