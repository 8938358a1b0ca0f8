/*
 * Wraps an Mp3Decoder as a read-only, sequential QIODevice for the audio sink. Each read decodes
 * at most one 64 KiB chunk, and the bytes handed out are counted to give the delivered time.
 */
#include "playback/decoder_device.h"

#include "playback/mp3_decoder.h"

namespace {
// About a third of a second of 44.1 kHz stereo: decoding it takes well under a millisecond.
constexpr qint64 chunkBytes = 64 * 1024;
} // namespace

DecoderDevice::DecoderDevice(Mp3Decoder &decoder, QObject *parent)
    : QIODevice(parent)
    , m_decoder(decoder)
{
    // Opened here, so the sink can read without opening it.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool DecoderDevice::atEnd() const { return m_decoder.atEnd(); }

qint64 DecoderDevice::bytesAvailable() const { return m_decoder.atEnd() ? 0 : chunkBytes; }

qint64 DecoderDevice::deliveredMs() const
{
    if (m_decoder.sampleRate() <= 0)
        return 0;
    // For example, 176400 bytes at 4 bytes per sample frame and 44100 Hz give 1000 ms.
    const qint64 sampleFrames = m_deliveredBytes / m_decoder.bytesPerSampleFrame();
    return sampleFrames * 1000 / m_decoder.sampleRate();
}

qint64 DecoderDevice::readData(char *data, qint64 maxBytes)
{
    const qint64 bytes = m_decoder.read(data, std::min(maxBytes, chunkBytes));
    m_deliveredBytes += bytes;
    return bytes;
}

qint64 DecoderDevice::writeData(const char *, qint64) { return -1; }
