#include "playback/mp3_decoder.h"

#include "playback/file_reader.h"

#include <mpg123.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <mutex>

namespace {

// Growth step of libmpg123's frame index while scanning: a growing index keeps every frame (a fixed
// one thins itself out when full), and half a MiB at a time it grows a few times, not hundreds.
constexpr long scanIndexGrowthFrames = 1 << 16;
// Entries left in libmpg123's index once the frame map holds every frame. A seek reads forward
// from the nearest entry, so on a file of n frames it reads fewer than n / 2048 frames on top.
constexpr long seekIndexEntries = 4096;
// A thread that reads ahead during the scan pays for its start from about this size on.
constexpr qint64 readAheadFromBytes = 16 * 1024 * 1024;
// Decoder-side delay of layer III, which gapless decoding drops on top of the encoder's delay.
constexpr qint64 layer3DecoderDelaySamples = 529;

void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

ssize_t readInput(void *input, void *data, size_t bytes)
{
    return ssize_t(static_cast<FileReader *>(input)->read(static_cast<char *>(data), qint64(bytes)));
}

off_t seekInput(void *input, off_t offset, int whence)
{
    return off_t(static_cast<FileReader *>(input)->seek(offset, whence));
}

// Why open(2) refused a file, as the user is told.
OpenFailure openErrorFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
        return OpenFailure::NoPermission;
    case ENXIO: // a socket
        return OpenFailure::NotRegular;
    default:
        return OpenFailure::Unreadable;
    }
}

} // namespace

void Mp3Decoder::HandleDeleter::operator()(mpg123_handle_struct *handle) const { mpg123_delete(handle); }

Mp3Decoder::Mp3Decoder() = default;
Mp3Decoder::~Mp3Decoder() = default;

qint64 Mp3Decoder::lengthMs() const { return m_sampleRate > 0 ? m_lengthSamples * 1000 / m_sampleRate : 0; }

bool Mp3Decoder::open(const QByteArray &nativePath)
{
    reset();
    OpenFailure failure = tryOpen(nativePath);
    // A cancelled open fails however far it got and whatever libmpg123 made of the failed reads.
    if (m_cancelled.load(std::memory_order_relaxed))
        failure = OpenFailure::Unreadable;
    if (failure != OpenFailure::None) {
        reset();
        m_openFailure = failure;
    }
    return failure == OpenFailure::None;
}

void Mp3Decoder::reset()
{
    // The handle reads from the input, so it goes first.
    m_handle.reset();
    m_input.reset();
    m_sampleRate = 0;
    m_channels = 0;
    m_lengthSamples = 0;
    m_fileSizeBytes = 0;
    m_frameMap = FrameMap();
    m_atEnd = true;
    m_openFailure = OpenFailure::None;
}

OpenFailure Mp3Decoder::tryOpen(const QByteArray &nativePath)
{
    if (const OpenFailure failure = openStream(nativePath); failure != OpenFailure::None)
        return failure;
    const bool decodable = lockOutputFormat() && scan() && buildFrameMap() && seekToSample(0);
    return decodable ? OpenFailure::None : OpenFailure::NotMp3;
}

OpenFailure Mp3Decoder::openStream(const QByteArray &nativePath)
{
    initialiseLibraryOnce();
    // Opened without blocking, so that a named pipe cannot hold the open until a writer comes;
    // anything but a regular file is refused before a byte is read.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return openErrorFailure(errno);
    m_input = std::make_unique<FileReader>(descriptor, m_cancelled);
    struct stat info
    {};
    if (fstat(descriptor, &info) != 0)
        return OpenFailure::Unreadable;
    if (S_ISDIR(info.st_mode))
        return OpenFailure::Folder;
    if (!S_ISREG(info.st_mode))
        return OpenFailure::NotRegular;
    if (info.st_size == 0)
        return OpenFailure::Empty;
    m_fileSizeBytes = info.st_size;

    int error = MPG123_OK;
    m_handle.reset(mpg123_new(nullptr, &error));
    if (!m_handle)
        return OpenFailure::NotMp3;
    mpg123_handle *handle = m_handle.get();
    const bool opened = mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) == MPG123_OK
        && mpg123_param(handle, MPG123_INDEX_SIZE, -scanIndexGrowthFrames, 0) == MPG123_OK
        && mpg123_replace_reader_handle(handle, readInput, seekInput, nullptr) == MPG123_OK
        && mpg123_open_handle(handle, m_input.get()) == MPG123_OK;
    return opened ? OpenFailure::None : OpenFailure::NotMp3;
}

bool Mp3Decoder::lockOutputFormat()
{
    mpg123_handle *handle = m_handle.get();
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
        return false;
    m_sampleRate = int(rate);
    m_channels = channels;
    // One fixed output format, so that MPG123_NEW_FORMAT cannot appear in the middle of the file.
    return mpg123_format_none(handle) == MPG123_OK
        && mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
}

bool Mp3Decoder::scan()
{
    if (m_fileSizeBytes >= readAheadFromBytes)
        m_input->startReadingAhead();
    const bool scanned = mpg123_scan(m_handle.get()) == MPG123_OK;
    m_input->stopReadingAhead();
    if (!scanned)
        return false;
    m_lengthSamples = mpg123_length(m_handle.get());
    return m_lengthSamples > 0;
}

bool Mp3Decoder::buildFrameMap()
{
    mpg123_handle *handle = m_handle.get();
    off_t *offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    if (mpg123_index(handle, &offsets, &step, &fill) != MPG123_OK || fill == 0 || step != 1)
        return false;
    std::vector<qint64> frameOffsetsBytes(offsets, offsets + fill);
    // The frame map holds every frame now; libmpg123's seeks do with a thinned index.
    if (mpg123_param(handle, MPG123_INDEX_SIZE, seekIndexEntries, 0) != MPG123_OK)
        return false;

    // The last frame ends where its header says, unless the file is cut short inside it.
    qint64 endOffsetBytes = m_fileSizeBytes;
    std::array<std::uint8_t, 4> header{};
    ssize_t headerBytes = 0;
    do
        headerBytes = pread(m_input->descriptor(), header.data(), header.size(), off_t(frameOffsetsBytes.back()));
    while (headerBytes < 0 && errno == EINTR);
    if (headerBytes == 4) {
        if (const std::optional<int> frameBytes = mpegFrameBytes(header))
            endOffsetBytes = std::min(m_fileSizeBytes, frameOffsetsBytes.back() + *frameBytes);
    }

    long encoderDelay = -1;
    double unused = 0;
    mpg123_getstate(handle, MPG123_ENC_DELAY, &encoderDelay, &unused);
    const qint64 leadingSamples = encoderDelay >= 0 ? encoderDelay + layer3DecoderDelaySamples : 0;

    m_frameMap = FrameMap(std::move(frameOffsetsBytes), endOffsetBytes, mpg123_spf(handle), leadingSamples,
                          m_sampleRate, m_lengthSamples);
    return true;
}

bool Mp3Decoder::seekToSample(qint64 sample)
{
    if (!m_handle)
        return false;
    const qint64 target = std::clamp<qint64>(sample, 0, m_lengthSamples);
    if (mpg123_seek(m_handle.get(), off_t(target), SEEK_SET) < 0)
        return false;
    m_atEnd = target >= m_lengthSamples;
    return true;
}

qint64 Mp3Decoder::read(char *data, qint64 maxBytes)
{
    if (!m_handle || m_atEnd)
        return 0;
    const size_t wanted = size_t(maxBytes - maxBytes % bytesPerSampleFrame());
    size_t done = 0;
    // A format notice (or an empty decode) gives no bytes; a few tries get past it.
    for (int attempt = 0; attempt < 4 && done == 0 && wanted > 0; ++attempt) {
        const int result = mpg123_read(m_handle.get(), reinterpret_cast<unsigned char *>(data), wanted, &done);
        if (result == MPG123_NEW_FORMAT)
            continue;
        if (result != MPG123_OK) {
            // MPG123_DONE, or a stream that cannot go on: either way nothing more will come.
            m_atEnd = true;
            break;
        }
    }
    return qint64(done);
}
