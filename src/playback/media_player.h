#pragma once

#include "playback/mp3_decoder.h"

#include <QAudio>
#include <QObject>
#include <QByteArray>

class FrameMap;

#include <memory>
#include <optional>

// Plays one MP3 file at a time and reports its length and the position heard, in milliseconds.
// No widget includes: the decoder and the audio output live behind this class.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    // The values are the status codes of the player the program was first written for.
    enum class Status { NotReady = 0, Playing = 1, Stopped = 2, Paused = 3 };
    Q_ENUM(Status)

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Closes what was open, then opens and scans the file named by `nativePath` in the file
    // system's own bytes; nothing plays. False for a file that cannot be decoded, which leaves
    // nothing open.
    bool open(const QByteArray &nativePath);
    // Why the last open failed; None after one that succeeded or was overtaken.
    OpenFailure lastOpenFailure() const;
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

    // Zero-based byte offset of the first byte of the MP3 frame whose audio holds `positionMs`;
    // positions at or past the end give the end of the last audio frame. Empty with nothing open.
    std::optional<qint64> frameOffsetAtMs(qint64 positionMs) const;
    // Where the frames of the open file lie; an empty map with nothing open.
    const FrameMap &frameMap() const;

signals:
    void statusChanged(MediaPlayer::Status status);

private:
    struct Output;

    void setState(Status state);
    Output takeOutput();
    bool startAt(qint64 positionMs);
    bool resumeOutput();
    void scheduleEndCheck();
    void checkForEnd();
    void readSilently();
    void onSinkStateChanged(QAudio::State state);

    // How long past the expected end an idle sink may still be playing out its last buffer.
    static constexpr int drainMarginMs = 250;
    // A damaged stream may decode a few frames fewer than its scan counted and still be at its end.
    static constexpr qint64 shortEndToleranceMs = 100;

    struct Private;
    std::unique_ptr<Private> d;
};
