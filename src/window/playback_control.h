#pragma once

#include "playback/mp3_decoder.h"
#include "window/transport_buttons.h"
#include "window/user_warning.h"

#include <QObject>

class DrawingSurface;
class FileDialogControl;
class MediaPlayer;
class QLineEdit;
class QPushButton;
class QTimer;
class TimelineRuler;

// A period above 0 (re)starts the timer; 0 or less stops it; writing the period it already runs
// with changes nothing, so a running second is not restarted.
void setTimerPeriod(QTimer &timer, int periodMs);

// Which file could not be opened and why, as the user is told; empty for None (nothing to tell).
QString openFailureText(OpenFailure failure, const QString &path);

// What the transport buttons, a press on the ruler strip and the clock's ticks do: load one MP3,
// play, pause, stop and seek it, and keep the cursor and the position clock in step. A file that
// does not open is told in one warning and leaves everything as it was, so PlayLoad asks again.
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
    };

    // Warnings go to a message box over the window that holds the path box.
    explicit PlaybackControl(const Controls &controls, QObject *parent = nullptr);

    // Seam for tests: warnings captured instead of shown.
    void setWarningSink(WarningSink sink) { m_warn = std::move(sink); }

    // A load that has not ended this long after it began shows the wait cursor until it ends.
    static constexpr int waitCursorDelayMs = 200;

    // Runs the action of a released transport button. False only when the open dialog was
    // cancelled: the release then ends without touching the close button.
    bool runButtonAction(TransportButton button);

    // Whether a file was loaded: until then PlayLoad opens the dialog, and a run loads one file.
    bool hasFile() const;
    bool playLoadAction();
    // The load step of PlayLoad for a file chosen in the open dialog, or named on the command
    // line or dropped on the window as if it had been chosen there. The name is the file
    // system's own bytes, which need not be valid UTF-8; the path box shows it as well as it can.
    void loadFile(const QByteArray &nativePath);
    void pauseAction();
    void stopAction();
    void seekStep(int x, int y);
    void timerTick();

signals:
    // The end of the stop action: the cut's marks drawn under the ruler go with it.
    void stopped();
    // A file opened and is shown as loaded; marks and saves are made on it.
    void fileLoaded(const QByteArray &nativePath);

private:
    bool loadFromDialog();
    bool openShowingWork(const QByteArray &nativePath);
    void play();

    Controls m_controls;
    WarningSink m_warn;
    // The open turns the event loop while it scans, so PlayLoad can be released again meanwhile.
    bool m_loading = false;
};
