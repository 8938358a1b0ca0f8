/*
 * Implements the recorder. The constructor connects a libpulse context on its own threaded
 * mainloop. Once the context is ready, its callback opens a mono 16-bit record stream on the named
 * device. Each read appends samples and an arrival-based clock estimate, and now and then asks for
 * timing info, whose answer adds a first-heard estimate. The vectors and flags the accessors copy
 * are written under m_lock, since the callbacks run on the mainloop thread. The destructor stops
 * that thread before freeing anything.
 */
#include "monitor_recorder.h"

#include "bench_support.h"

#include <time.h>

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

// Checked in onRead, so timing requests go out only while data arrives, at most one per 50 ms.
constexpr double timingEveryMs = 50;
// An info whose answer took longer says little about when it was current.
constexpr pa_usec_t trustedTransportUs = 2000;

// The server stamps timing infos with wall-clock time; onTiming uses this to move that stamp onto
// the monotonic clock.
double realtimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

MonitorRecorder::MonitorRecorder(std::string device)
    : m_device(std::move(device))
{
    m_mainloop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "heard_bench recorder");
    pa_context_set_state_callback(m_context, &MonitorRecorder::onContextState, this);
    // Connecting happens under the mainloop lock. A failure is stored under m_lock because
    // failed() reads it from another thread.
    pa_threaded_mainloop_lock(m_mainloop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::lock_guard guard(m_lock);
        m_failed = true;
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    pa_threaded_mainloop_start(m_mainloop);
}

MonitorRecorder::~MonitorRecorder()
{
    // Stopping joins the mainloop thread first, so no callback can touch the stream or the
    // recorder while they are freed.
    pa_threaded_mainloop_stop(m_mainloop);
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_mainloop);
}

bool MonitorRecorder::ready(size_t infos) const
{
    std::lock_guard guard(m_lock);
    return m_recording && m_firstHeardMs.size() >= infos;
}

bool MonitorRecorder::failed() const
{
    std::lock_guard guard(m_lock);
    return m_failed;
}

std::vector<int16_t> MonitorRecorder::samples() const
{
    std::lock_guard guard(m_lock);
    return m_samples;
}

std::vector<double> MonitorRecorder::firstHeardEstimatesMs() const
{
    std::lock_guard guard(m_lock);
    return m_firstHeardMs;
}

std::vector<double> MonitorRecorder::arrivalEstimatesMs() const
{
    std::lock_guard guard(m_lock);
    return m_arrivalMs;
}

void MonitorRecorder::onContextState(pa_context *context, void *self)
{
    auto *recorder = static_cast<MonitorRecorder *>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        std::lock_guard guard(recorder->m_lock);
        recorder->m_failed = true;
        return;
    }
    if (state != PA_CONTEXT_READY)
        return;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, 1};
    recorder->m_stream = pa_stream_new(context, "heard_bench monitor", &spec, nullptr);
    pa_stream_set_state_callback(recorder->m_stream, &MonitorRecorder::onStreamState, recorder);
    pa_stream_set_read_callback(recorder->m_stream, &MonitorRecorder::onRead, recorder);
    pa_buffer_attr attributes;
    // All 0xff sets every buffer attribute to the server default. Only fragsize is chosen: 20 ms
    // at 44100 Hz mono 16-bit is 882 frames, or 1764 bytes.
    std::memset(&attributes, 0xff, sizeof attributes);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(20'000, &spec));
    if (pa_stream_connect_record(recorder->m_stream, recorder->m_device.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY)
        < 0) {
        std::lock_guard guard(recorder->m_lock);
        recorder->m_failed = true;
    }
}

void MonitorRecorder::onStreamState(pa_stream *stream, void *self)
{
    auto *recorder = static_cast<MonitorRecorder *>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    std::lock_guard guard(recorder->m_lock);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        recorder->m_failed = true;
    else if (state == PA_STREAM_READY)
        recorder->m_recording = true;
}

void MonitorRecorder::onRead(pa_stream *stream, size_t, void *self)
{
    auto *recorder = static_cast<MonitorRecorder *>(self);
    const void *data = nullptr;
    size_t bytes = 0;
    // Drains every readable fragment. A peek with null data but a nonzero size is a hole, padded
    // with zeros so sample positions stay aligned with time.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        const double arrivedMs = monotonicMs();
        {
            std::lock_guard guard(recorder->m_lock);
            const size_t count = bytes / sizeof(int16_t);
            if (data) {
                const auto *first = static_cast<const int16_t *>(data);
                recorder->m_samples.insert(recorder->m_samples.end(), first, first + count);
            } else {
                recorder->m_samples.resize(recorder->m_samples.size() + count, 0); // a hole: silence
            }
            // The arrival time, less the duration of everything recorded so far. For example,
            // 88200 samples arriving at 5000 ms give 3000 ms.
            recorder->m_arrivalMs.push_back(arrivedMs - double(recorder->m_samples.size()) * 1e3 / rate);
        }
        pa_stream_drop(stream);
    }
    const double now = monotonicMs();
    // m_lastTimingRequestMs starts at 0, so the first read sends a request at once.
    if (now - recorder->m_lastTimingRequestMs >= timingEveryMs) {
        recorder->m_lastTimingRequestMs = now;
        if (pa_operation *operation = pa_stream_update_timing_info(stream, &MonitorRecorder::onTiming, recorder))
            pa_operation_unref(operation);
    }
}

void MonitorRecorder::onTiming(pa_stream *stream, int success, void *self)
{
    auto *recorder = static_cast<MonitorRecorder *>(self);
    const pa_timing_info *info = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (!info || info->write_index_corrupt || info->transport_usec > trustedTransportUs)
        return;
    // Both clocks are read back to back, so the offset is off only by the gap between the two
    // calls.
    const double toMonotonicMs = monotonicMs() - realtimeMs();
    const double stampMs = double(pa_timeval_load(&info->timestamp)) / 1e3 + toMonotonicMs;
    // A write index of 88200 bytes is 44100 samples. With 10 ms in the source and 30 ms in the
    // sink, that becomes 43218 samples, so the estimate is the stamp less 980 ms.
    const double heardSample = double(info->write_index) / sizeof(int16_t)
        + (double(info->source_usec) - double(info->sink_usec)) * rate / 1e6;
    std::lock_guard guard(recorder->m_lock);
    recorder->m_firstHeardMs.push_back(stampMs - heardSample * 1e3 / rate);
}

} // namespace bench
