#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QtGlobal>

#include <memory>
#include <optional>

class Mp3Decoder;

// One line for each change in what can be heard: connected, refused, lost, played silently.
Q_DECLARE_LOGGING_CATEGORY(quenvoxAudio)

// Where a playback is heard: the sound server, or a clock that stands in for it.
//
// Threading contract:
// - Every function below is called on the thread the output lives on (the GUI thread), and
//   returns without waiting on the sound server: requests are sent, answers come back later.
// - Between start() and stop() the output owns the decoder it was given: it seeks it and decodes
//   from it, possibly on a thread of its own (the sound server output decodes on libpulse's
//   mainloop thread, under the mainloop lock). The caller touches the decoder again only after
//   stop(), or reads what never changes after the open (rate, length, frame map).
// - Signals are emitted on the output's own thread; an output that learns something on another
//   thread posts it there first.
// - heardMs() may take the lock an output shares with its decoding thread, so it waits at most
//   for one chunk of decoding, never for the server.
class AudioOutput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Seeks `decoder` to `fromMs` and starts a stretch of playback there, ending any stretch that
    // ran; false, with nothing playing, when the decoder cannot seek there. `decoder` outlives
    // the stretch: it stays set until stop() or the next start().
    virtual bool start(std::shared_ptr<Mp3Decoder> decoder, qint64 fromMs) = 0;
    // Stops being heard at once and goes on from the same sample on resume().
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the stretch, silent at once, and lets go of the decoder.
    virtual void stop() = 0;

    // The position heard, in ms of the file: from the stretch's start on, never going back within
    // one stretch, standing still while paused.
    virtual qint64 heardMs() const = 0;
    // Where the stretch's audio ends, once the decoder has given its last sample; empty before.
    virtual std::optional<qint64> audioEndMs() const = 0;

signals:
    // The decoder has given its last sample: audioEndMs() now says where the stretch ends.
    void audioEnded();
    // The output can no longer be heard (the sound server refused or went away). What was heard
    // up to then stays readable from heardMs().
    void lost();
};
