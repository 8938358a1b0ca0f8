/*
 * Plays nothing: the silent clock gives the heard position from start(), and a timer drains the
 * decoder into a scratch buffer so its end is noticed about when the clock reaches it.
 */
#include "playback/silent_output.h"

#include "playback/mp3_decoder.h"

#include <QByteArray>

namespace {
// The decoder is read this often, this far ahead of the clock.
constexpr int readIntervalMs = 100;
constexpr qint64 readAheadMs = 500;
} // namespace

SilentOutput::SilentOutput(QObject *parent)
    : AudioOutput(parent)
{
    m_readTimer.setInterval(readIntervalMs);
    connect(&m_readTimer, &QTimer::timeout, this, &SilentOutput::readAhead);
}

bool SilentOutput::start(std::shared_ptr<Mp3Decoder> decoder, qint64 fromMs)
{
    stop();
    // The seek is in sample frames: 1500 ms at 44100 Hz is frame 66150. On a failed seek the
    // output stays stopped.
    if (!decoder->seekToSample(fromMs * decoder->sampleRate() / 1000))
        return false;
    m_decoder = std::move(decoder);
    m_startMs = fromMs;
    m_decodedBytes = 0;
    m_clock.start();
    m_readTimer.start();
    readAhead();
    return true;
}

void SilentOutput::pause()
{
    m_clock.pause();
    m_readTimer.stop();
}

void SilentOutput::resume()
{
    if (!m_decoder)
        return;
    m_clock.resume();
    m_readTimer.start();
}

void SilentOutput::stop()
{
    m_readTimer.stop();
    m_decoder.reset();
    // A fresh clock's timer is invalid, so a stopped output reads m_startMs.
    m_clock = SilentClock();
}

qint64 SilentOutput::heardMs() const { return m_startMs + m_clock.elapsedMs(); }

std::optional<qint64> SilentOutput::audioEndMs() const
{
    if (!m_decoder || !m_decoder->atEnd())
        return std::nullopt;
    const qint64 sampleFrames = m_decodedBytes / m_decoder->bytesPerSampleFrame();
    // 88200 bytes of 4-byte frames at 44100 Hz is 22050 frames, so the audio ends 500 ms past the
    // start.
    return m_startMs + sampleFrames * 1000 / m_decoder->sampleRate();
}

void SilentOutput::readAhead()
{
    if (!m_decoder)
        return;
    QByteArray discarded(64 * 1024, Qt::Uninitialized);
    const qint64 bytesPerMs = qint64(m_decoder->bytesPerSampleFrame()) * m_decoder->sampleRate() / 1000;
    // The clock plus half a second: at 176 bytes per ms and 1000 ms elapsed, 264000 bytes.
    const qint64 wantedBytes = (m_clock.elapsedMs() + readAheadMs) * bytesPerMs;
    while (!m_decoder->atEnd() && m_decodedBytes < wantedBytes) {
        const qint64 got = m_decoder->read(discarded.data(), discarded.size());
        // A read that yields nothing ends this tick's loop; the next tick tries again.
        if (got <= 0)
            break;
        m_decodedBytes += got;
    }
    if (m_decoder->atEnd()) {
        m_readTimer.stop();
        emit audioEnded();
    }
}
