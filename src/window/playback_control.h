#pragma once

#include "playback/open_failure.h"
#include "window/transport_buttons.h"
#include "window/user_warning.h"

#include <QObject>

class DrawingSurface;
class FileDialogControl;
class MediaPlayer;
class QLineEdit;
class QPushButton;
class QTimer;
class Session;
class TimelineRuler;

// A period above 0 (re)starts the timer; 0 or less stops it; writing the period it already runs
// with changes nothing, so a running second is not restarted.
void setTimerPeriod(QTimer &timer, int periodMs);

// Which file could not be opened and why, as the user is told; empty for None (nothing to tell).
QString openFailureText(OpenFailure failure, const QString &path);

// What the transport buttons, a press on the ruler strip and the clock's ticks do: load an MP3,
// play, pause, stop and seek it, and keep the cursor and the position clock in step. A file that
// does not open is told in one warning and leaves nothing loaded, so PlayLoad asks again. A file
// loads without holding the window: the wait cursor shows while it loads, and the rest of the load
// step runs once the player says it is loaded.
class PlaybackControl : public QObject
{
    Q_OBJECT

public:
    // The controls of the window it reads and writes; all outlive this object.
    struct Controls
    {
        DrawingSurface &canvas;
        TimelineRuler &ruler;
        MediaPlayer &player;
        FileDialogControl &dialog;
        QLineEdit &pathBox;
        QPushButton &startButton;
        QTimer &clock;
        Session &session;
    };

    // Warnings go to a message box over the window that holds the path box.
    explicit PlaybackControl(const Controls &controls, QObject *parent = nullptr);
    ~PlaybackControl() override;

    // Seam for tests: warnings captured instead of shown, those of opening and of playing.
    void setWarningSink(const WarningSink &sink) { m_warn = m_warnPlaying = sink; }

    // Runs the action of a released transport button. False only when the open dialog was
    // cancelled: the release then ends without touching the close button.
    bool runButtonAction(TransportButton button);

    // Whether a file is loaded or loading: until then PlayLoad opens the dialog.
    bool hasFile() const;
    bool playLoadAction();
    // The load step of PlayLoad for a file chosen in the open dialog, or named on the command
    // line or dropped on the window as if it had been chosen there. A file loaded before is
    // closed first: playback stops and its marks go (fileClosed()).
    void loadFile(const QByteArray &nativePath);
    void pauseAction();
    void stopAction();
    void seekStep(int x, int y);
    void timerTick();

signals:
    // The end of the stop action: the cut's marks drawn under the ruler go with it.
    void stopped();
    // The loaded file was let go for another: what was marked on it goes.
    void fileClosed();

private:
    bool loadFromDialog();
    void closeLoadedFile();
    void finishLoad();
    void failLoad(OpenFailure reason);
    void showWaitCursor(bool shown);
    void tellSilence(const QString &text);
    void play();

    Controls m_controls;
    WarningSink m_warn;
    WarningSink m_warnPlaying;
    QByteArray m_loadingPath; // the file the player is loading
    bool m_waitCursorShown = false;
    bool m_toldNoSoundOutput = false;
};
