#pragma once

#include "playback/open_failure.h"

#include <QByteArray>
#include <QObject>

class FrameMap;

#include <memory>
#include <optional>

// Plays one MP3 file at a time and reports its length and the position heard, in milliseconds.
// The state machine over an audio output: the sound server when it can be reached, else a silent
// clock. No widget includes, and no call waits: a file loads on a worker thread and says by
// signal when it is loaded or why it failed.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    // The values are the status codes of the player the program was first written for.
    enum class Status { NotReady = 0, Playing = 1, Stopped = 2, Paused = 3 };
    Q_ENUM(Status)

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Closes what was open and starts loading the file at `nativePath` (the file system's own
    // bytes); returns at once. loading() is emitted now, then loaded() with the file Stopped at its
    // start, or loadFailed() with nothing open. A close, another open or the player's end drops a
    // load under way without a signal.
    void open(const QByteArray &nativePath);
    bool isLoading() const;
    bool close();

    Status status() const;
    int length() const; // exact decoded duration in ms; 0 with nothing open
    // ms actually heard, frozen at the moment of a pause; −1 with nothing open. Playback that can
    // decode no further (a file cut short on disk) ends where its audio ended.
    int position() const;
    int lengthSeconds() const; // length() / 1000, truncated

    // −1 plays on from where playback stands (resumes a pause; from the start after open, stop or end).
    bool play(int fromMs);
    bool togglePause();
    bool stop();

    // Where the frames of the open file lie; an empty map with nothing open.
    const FrameMap &frameMap() const;

signals:
    void statusChanged(MediaPlayer::Status status);
    void loading();
    void loaded();
    void loadFailed(OpenFailure reason);
    // Playback goes on on the silent clock: no sound server could be reached when it started, or
    // the one that played it went away (the position holds where it was heard). The next play
    // tries the server again.
    void noSoundOutput();
    void soundOutputLost();

private:
    void finishLoad(quint64 generation);
    void setState(Status state);
    void stopOutput();
    bool startAt(qint64 positionMs);
    bool resume();
    void scheduleEndCheck();
    void checkForEnd();
    void onSoundLost();

    // A damaged stream may decode a few frames fewer than its scan counted and still be at its end.
    static constexpr qint64 shortEndToleranceMs = 100;

    struct Private;
    std::unique_ptr<Private> d;
};
