#pragma once

#include "mpeg/frame_map.h"
#include "playback/open_failure.h"

#include <QByteArray>

#include <atomic>
#include <memory>

class FileReader;
struct mpg123_handle_struct;

// One MP3 file opened with libmpg123: scanned at open for its exact gapless length and frame map,
// then decoded on demand to interleaved signed 16-bit PCM at the file's own rate and channel count.
// Not thread-safe but for cancelOpen(); it may be opened on one thread and used on another
// afterwards.
class Mp3Decoder
{
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder &) = delete;
    Mp3Decoder &operator=(const Mp3Decoder &) = delete;

    // Opens and scans the whole file, named in the file system's own bytes (a name need not be
    // valid UTF-8). On failure the decoder is as after construction and openFailure() says why.
    // Only regular files are opened, so a named pipe never blocks.
    bool open(const QByteArray &nativePath);
    OpenFailure openFailure() const { return m_openFailure; }
    // From any thread: an open() that is running stops at its next read of the file and fails as
    // Unreadable, and so does every later open().
    void cancelOpen() { m_cancelled.store(true, std::memory_order_relaxed); }

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    int bytesPerSampleFrame() const { return m_channels * 2; }
    qint64 lengthSamples() const { return m_lengthSamples; }
    qint64 lengthMs() const;
    const FrameMap &frameMap() const { return m_frameMap; }

    // Sample-accurate: the next read starts at decoded sample `sample` (clamped to the length).
    bool seekToSample(qint64 sample);
    // Decodes up to `maxBytes` (whole sample frames); 0 once the end is reached or on a decoder error.
    qint64 read(char *data, qint64 maxBytes);
    bool atEnd() const { return m_atEnd; }

private:
    OpenFailure tryOpen(const QByteArray &nativePath);
    void reset();
    OpenFailure openStream(const QByteArray &nativePath);
    bool lockOutputFormat();
    bool scan();
    bool buildFrameMap();

    struct HandleDeleter
    {
        void operator()(mpg123_handle_struct *handle) const;
    };

    // Declared in the order they must outlive each other: the input reads the flag, and the
    // handle reads from the input.
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<FileReader> m_input;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> m_handle;
    int m_sampleRate = 0;
    int m_channels = 0;
    qint64 m_lengthSamples = 0;
    qint64 m_fileSizeBytes = 0;
    FrameMap m_frameMap;
    bool m_atEnd = true;
    OpenFailure m_openFailure = OpenFailure::None;
};
