#pragma once
// Records what a sink's monitor hears, mono 16-bit, through libpulse on a mainloop thread of its
// own, and keeps a clock for the recording: the monotonic time at which its first sample was heard.
//
// The clock comes from the record stream's timing infos: at the server's timestamp the sample
// being heard lies at the stream's write index plus what the source still holds, less what the
// monitored sink holds (the null sink renders ahead of its clock). Each info with a short
// transport gives one estimate; the median is the clock. The time each chunk arrived gives a
// second, cruder one (earlier by the sink's render-ahead), printed as a check.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

class MonitorRecorder
{
public:
    static constexpr int rate = 44100;

    explicit MonitorRecorder(std::string device);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Whether the stream records and at least `infos` clock estimates have come.
    bool ready(size_t infos) const;
    // False once the server refused the connection or the stream.
    bool failed() const;

    // The recording so far and the clock estimates, copied under the lock.
    std::vector<int16_t> samples() const;
    std::vector<double> firstHeardEstimatesMs() const;
    std::vector<double> arrivalEstimatesMs() const;

private:
    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onRead(pa_stream *stream, size_t bytes, void *self);
    static void onTiming(pa_stream *stream, int success, void *self);

    std::string m_device;
    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;

    mutable std::mutex m_lock; // the fields below; the mainloop thread writes them
    std::vector<int16_t> m_samples;
    std::vector<double> m_firstHeardMs;
    std::vector<double> m_arrivalMs;
    bool m_recording = false;
    bool m_failed = false;
    double m_lastTimingRequestMs = 0;
};

} // namespace bench
