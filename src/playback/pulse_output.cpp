#include "playback/pulse_output.h"

#include "playback/mp3_decoder.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

Q_LOGGING_CATEGORY(quenvoxAudio, "quenvox.audio")

namespace {

// About half a second queued at the server: few wake-ups, and the server's rewind keeps a pause or
// a seek as quick as with a short buffer. The server asks for more a quarter of it at a time.
constexpr pa_usec_t targetLengthUs = 500'000;
// A timing info whose round trip took longer than this tells the time of its answer too loosely,
// unless the one in use is older than two seconds.
constexpr pa_usec_t trustedTransportUs = 20'000;
constexpr qint64 staleTimingUs = 2'000'000;
// While playing, a new timing info is asked for at most this often, from the write callback: the
// info in use is carried forward by the clock between answers, and each answer wakes this process.
constexpr qint64 timingRequestIntervalUs = 1'000'000;

void dropOperation(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

qint64 monotonicUs() { return qint64(pa_rtclock_now()); }

} // namespace

PulseOutput::PulseOutput(QObject *parent)
    : AudioOutput(parent)
    , m_mainloop(pa_threaded_mainloop_new())
{
    if (!m_mainloop || pa_threaded_mainloop_start(m_mainloop) < 0) {
        qCWarning(quenvoxAudio) << "no libpulse mainloop; playback will be silent";
        m_lost = true;
        return;
    }
    pa_threaded_mainloop_lock(m_mainloop);
    connectLocked();
    pa_threaded_mainloop_unlock(m_mainloop);
}

PulseOutput::~PulseOutput()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    dropConnectionLocked();
    pa_threaded_mainloop_unlock(m_mainloop);
    // Joins the mainloop thread: no callback runs after this.
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

bool PulseOutput::isLost() const
{
    if (!m_mainloop)
        return true;
    pa_threaded_mainloop_lock(m_mainloop);
    const bool lost = m_lost;
    pa_threaded_mainloop_unlock(m_mainloop);
    return lost;
}

bool PulseOutput::reachedServer() const
{
    if (!m_mainloop)
        return false;
    pa_threaded_mainloop_lock(m_mainloop);
    const bool reached = m_connected;
    pa_threaded_mainloop_unlock(m_mainloop);
    return reached;
}

void PulseOutput::connectLocked()
{
    m_lost = false;
    m_connected = false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Quenvox");
    if (!m_context) {
        tellLost("no libpulse context");
        return;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    // Never spawns a server: a desktop without one plays silently and says so.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        tellLost(pa_strerror(pa_context_errno(m_context)));
}

// The stream goes with the timing infos asked of it, whose answers it would no longer match.
void PulseOutput::dropStreamLocked()
{
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_started_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_timingRequests.clear();
}

void PulseOutput::dropConnectionLocked()
{
    dropStreamLocked();
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_connected = false;
}

bool PulseOutput::start(std::shared_ptr<Mp3Decoder> decoder, qint64 fromMs)
{
    if (!m_mainloop)
        return false;
    pa_threaded_mainloop_lock(m_mainloop);
    if (!decoder->seekToSample(fromMs * decoder->sampleRate() / 1000)) {
        m_decoder.reset();
        pa_threaded_mainloop_unlock(m_mainloop);
        return false;
    }
    m_decoder = std::move(decoder);
    m_startUs = fromMs * 1000;
    m_writtenBytes = 0;
    m_decoderEnded = false;
    m_corked = false;
    m_floorUs = m_startUs;
    m_lastHeardUs = m_startUs;
    newSegmentLocked();
    // Set up before connecting again, so that a connection refused at once holds this stretch's start.
    if (m_lost) {
        dropConnectionLocked();
        connectLocked();
    } else if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        openStreamLocked();
    }
    // Otherwise the stream opens when the context is ready.
    pa_threaded_mainloop_unlock(m_mainloop);
    return true;
}

void PulseOutput::openStreamLocked()
{
    const bool sameFormat =
        m_stream && m_streamRate == m_decoder->sampleRate() && m_streamChannels == m_decoder->channels();
    if (sameFormat && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        // A seek on the same stream: what the server still holds of the old stretch goes.
        dropOperation(pa_stream_flush(m_stream, nullptr, nullptr));
        dropOperation(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        // The server asked for what it lacks before the flush; fill that from the mainloop thread.
        pa_mainloop_api_once(
            pa_threaded_mainloop_get_api(m_mainloop),
            [](pa_mainloop_api *, void *self) {
                auto *output = static_cast<PulseOutput *>(self);
                if (output->m_stream)
                    output->fillLocked(pa_stream_writable_size(output->m_stream));
            },
            this);
        return;
    }
    if (sameFormat)
        return; // still connecting: its first request for data starts the stretch
    if (m_stream)
        dropStreamLocked();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = uint32_t(m_decoder->sampleRate());
    spec.channels = uint8_t(m_decoder->channels());
    m_stream = pa_stream_new(m_context, "Quenvox", &spec, nullptr);
    if (!m_stream) {
        tellLost(pa_strerror(pa_context_errno(m_context)));
        return;
    }
    m_streamRate = int(spec.rate);
    m_streamChannels = int(spec.channels);
    pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::onWritable, this);
    pa_stream_set_started_callback(m_stream, &PulseOutput::onStarted, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(targetLengthUs, &spec));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = attributes.tlength / 4;
    attributes.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (m_corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        tellLost(pa_strerror(pa_context_errno(m_context)));
}

void PulseOutput::fillLocked(size_t bytes)
{
    if (!m_stream || !m_decoder || m_decoderEnded)
        return;
    while (bytes > 0) {
        void *data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
            break;
        const qint64 got = m_decoder->read(static_cast<char *>(data), qint64(size));
        if (got <= 0) {
            pa_stream_cancel_write(m_stream);
            if (m_decoder->atEnd()) {
                // The last of the audio is written: play it out even if it is shorter than the
                // server's pre-buffer.
                m_decoderEnded = true;
                dropOperation(pa_stream_trigger(m_stream, nullptr, nullptr));
                requestTimingLocked();
                QMetaObject::invokeMethod(this, [this] { emit audioEnded(); }, Qt::QueuedConnection);
            }
            break;
        }
        if (pa_stream_write(m_stream, data, size_t(got), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        m_writtenBytes += got;
        bytes -= std::min(bytes, size_t(got));
    }
    if (monotonicUs() - m_lastRequestAtUs >= timingRequestIntervalUs)
        requestTimingLocked();
}

void PulseOutput::requestTimingLocked()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    pa_operation *operation = pa_stream_update_timing_info(m_stream, &PulseOutput::onTimingUpdate, this);
    if (!operation)
        return;
    m_timingRequests.push_back(m_segment);
    m_lastRequestAtUs = monotonicUs();
    pa_operation_unref(operation);
}

void PulseOutput::takeTimingLocked(const pa_timing_info &info)
{
    const qint64 now = monotonicUs();
    const bool trusted = info.transport_usec <= trustedTransportUs;
    if (m_timing && !trusted && now - m_timing->takenAtUs <= staleTimingUs)
        return;
    const qint64 bytesPerSecond = qint64(m_streamRate) * m_streamChannels * 2;
    Timing timing;
    timing.writtenEndUs = writtenEndUsLocked();
    timing.queuedUs = (qint64(info.write_index) - qint64(info.read_index)) * 1'000'000 / bytesPerSecond;
    timing.sinkUs = qint64(info.sink_usec);
    timing.currentAtUs = qint64(pa_timeval_load(&info.timestamp));
    timing.takenAtUs = now;
    timing.playing = info.playing != 0;
    m_timing = timing;
}

qint64 PulseOutput::writtenEndUsLocked() const
{
    if (m_streamRate <= 0 || m_streamChannels <= 0)
        return m_startUs;
    const qint64 bytesPerSecond = qint64(m_streamRate) * m_streamChannels * 2;
    return m_startUs + m_writtenBytes * 1'000'000 / bytesPerSecond;
}

qint64 PulseOutput::heardUsLocked() const
{
    if (m_corked || m_lost)
        return m_frozenUs;
    qint64 heardUs = m_floorUs;
    if (m_timing) {
        heardUs = m_timing->writtenEndUs - m_timing->queuedUs - m_timing->sinkUs;
        // The sink plays on what it holds, also once the stream has run dry at its end.
        if (m_timing->playing || m_timing->queuedUs <= 0) {
            timeval now{};
            pa_gettimeofday(&now);
            heardUs += qint64(pa_timeval_load(&now)) - m_timing->currentAtUs;
        }
    }
    // Never past what was written, never back within the stretch.
    heardUs = std::max({std::min(heardUs, writtenEndUsLocked()), m_floorUs, m_lastHeardUs});
    m_lastHeardUs = heardUs;
    return heardUs;
}

void PulseOutput::newSegmentLocked()
{
    ++m_segment;
    m_timing.reset();
}

void PulseOutput::pause()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    if (!m_corked && !m_lost) {
        m_frozenUs = heardUsLocked();
        m_corked = true;
        newSegmentLocked();
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY)
            dropOperation(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    }
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseOutput::resume()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    if (m_corked && !m_lost) {
        m_corked = false;
        m_floorUs = m_frozenUs;
        m_lastHeardUs = m_frozenUs;
        newSegmentLocked();
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            dropOperation(pa_stream_cork(m_stream, 0, nullptr, nullptr));
            requestTimingLocked();
        }
    }
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseOutput::stop()
{
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    m_decoder.reset();
    newSegmentLocked();
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        dropOperation(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        dropOperation(pa_stream_flush(m_stream, nullptr, nullptr));
    }
    pa_threaded_mainloop_unlock(m_mainloop);
}

qint64 PulseOutput::heardMs() const
{
    if (!m_mainloop)
        return m_startUs / 1000;
    pa_threaded_mainloop_lock(m_mainloop);
    const qint64 heardUs = heardUsLocked();
    // Once the last data is written the server asks for no more, so the reads ask for the timing.
    if (m_decoderEnded && !m_corked && monotonicUs() - m_lastRequestAtUs >= timingRequestIntervalUs)
        const_cast<PulseOutput *>(this)->requestTimingLocked();
    pa_threaded_mainloop_unlock(m_mainloop);
    return heardUs / 1000;
}

std::optional<qint64> PulseOutput::audioEndMs() const
{
    if (!m_mainloop)
        return std::nullopt;
    pa_threaded_mainloop_lock(m_mainloop);
    std::optional<qint64> endMs;
    if (m_decoderEnded)
        endMs = writtenEndUsLocked() / 1000;
    pa_threaded_mainloop_unlock(m_mainloop);
    return endMs;
}

// Any thread, with the lock held when there is a mainloop.
void PulseOutput::tellLost(const char *why)
{
    if (m_lost)
        return;
    if (!m_corked)
        m_frozenUs = heardUsLocked();
    m_lost = true;
    if (m_connected)
        qCWarning(quenvoxAudio) << "the sound server went away:" << why;
    else
        qCWarning(quenvoxAudio) << "no sound server:" << why;
    QMetaObject::invokeMethod(this, [this] { emit lost(); }, Qt::QueuedConnection);
}

void PulseOutput::onContextState(pa_context *context, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output->m_connected = true;
        qCInfo(quenvoxAudio) << "connected to the sound server" << pa_context_get_server(context);
        if (output->m_decoder)
            output->openStreamLocked();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        output->tellLost(pa_strerror(pa_context_errno(context)));
        break;
    default:
        break;
    }
}

void PulseOutput::onStreamState(pa_stream *stream, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    if (stream == output->m_stream && pa_stream_get_state(stream) == PA_STREAM_FAILED)
        output->tellLost(pa_strerror(pa_context_errno(output->m_context)));
}

void PulseOutput::onWritable(pa_stream *stream, size_t bytes, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    if (stream == output->m_stream)
        output->fillLocked(bytes);
}

// The server began to play what was written: a fresh timing info tells where, from the start.
void PulseOutput::onStarted(pa_stream *stream, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    if (stream == output->m_stream)
        output->requestTimingLocked();
}

void PulseOutput::onTimingUpdate(pa_stream *stream, int success, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    if (stream != output->m_stream || output->m_timingRequests.empty())
        return;
    const quint64 segment = output->m_timingRequests.front();
    output->m_timingRequests.pop_front();
    if (!success || segment != output->m_segment)
        return;
    const pa_timing_info *info = pa_stream_get_timing_info(stream);
    if (!info || info->write_index_corrupt || info->read_index_corrupt)
        return;
    output->takeTimingLocked(*info);
}
