#pragma once

#include "playback/audio_output.h"

#include <deque>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_timing_info;

// Plays through the sound server with libpulse's asynchronous API, on a pa_threaded_mainloop.
//
// Two threads: the GUI thread, which calls every public function, and libpulse's mainloop thread,
// which runs every libpulse callback. Everything below the public functions is guarded by the
// mainloop lock: a public function takes it for the few calls it makes and never waits for the
// server's answer (pa_threaded_mainloop_wait is never used); callbacks run with it held. The
// decoder is read only in the stream's write callback, so decoding runs on the mainloop thread.
// News for the GUI thread (the server refused or went away) is posted to it, never called.
//
// The heard position comes from the stream's timing info, not libpulse's latency interpolation
// (which runs ahead right after a start): the end of the data written, less what the server still
// holds (write index − read index), less the sink's latency, plus the time since the info was
// current while the server plays (or plays out the last of it).
class PulseOutput : public AudioOutput
{
    Q_OBJECT

public:
    // Starts connecting at once, without waiting; a server that is not there is learnt a few ms
    // later, by lost(). The server is never spawned.
    explicit PulseOutput(QObject *parent = nullptr);
    ~PulseOutput() override;

    // Whether the connection failed or was lost; start() then tries to connect again.
    bool isLost() const;
    // Whether the last connection reached the server before it was lost: a server that went away,
    // not one that was never there.
    bool reachedServer() const;

    bool start(std::shared_ptr<Mp3Decoder> decoder, qint64 fromMs) override;
    void pause() override;
    void resume() override;
    void stop() override;
    qint64 heardMs() const override;
    std::optional<qint64> audioEndMs() const override;

private:
    // One timing info kept for the position, with the written end it is measured against.
    struct Timing
    {
        qint64 writtenEndUs = 0; // in the file, where the data written when it came ends
        qint64 queuedUs = 0;     // written but not yet read by the server
        qint64 sinkUs = 0;
        qint64 currentAtUs = 0; // wall-clock time when it was current, as libpulse stamps it
        qint64 takenAtUs = 0;   // monotonic time when it was taken
        bool playing = false;
    };

    void connectLocked();
    void dropConnectionLocked();
    void dropStreamLocked();
    void openStreamLocked();
    void fillLocked(size_t bytes);
    void requestTimingLocked();
    void takeTimingLocked(const pa_timing_info &info);
    qint64 heardUsLocked() const;
    qint64 writtenEndUsLocked() const;
    void newSegmentLocked();
    void tellLost(const char *why);

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWritable(pa_stream *stream, size_t bytes, void *self);
    static void onStarted(pa_stream *stream, void *self);
    static void onTimingUpdate(pa_stream *stream, int success, void *self);

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_lost = false;
    bool m_connected = false; // the context reached READY at least once

    // The stretch being played.
    std::shared_ptr<Mp3Decoder> m_decoder;
    int m_streamRate = 0;
    int m_streamChannels = 0;
    qint64 m_startUs = 0;
    qint64 m_writtenBytes = 0;
    bool m_decoderEnded = false;
    bool m_corked = false;
    qint64 m_frozenUs = 0; // the position while corked or after the server was lost

    // A segment is a part of a stretch in which the server plays on without being told otherwise:
    // a seek, a pause or a resume begins a new one, and timing infos asked for in an earlier
    // segment are dropped when they come.
    quint64 m_segment = 0;
    std::deque<quint64> m_timingRequests; // the segment of each request in flight, oldest first
    std::optional<Timing> m_timing;
    qint64 m_floorUs = 0;          // where the segment begins: the position never goes below it
    mutable qint64 m_lastHeardUs = 0; // nor below what it last reported
    qint64 m_lastRequestAtUs = 0;
};
