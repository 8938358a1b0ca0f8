#include "cutting/decoded_length.h"

#include <QFile>

#include <mpg123.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct HandleCloser
{
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// The file's bytes in memory, read by libmpg123 through its reader callbacks: a scan reads a few
// bytes at a time, two reads a frame, which cost more from a file than the whole decoding check.
struct MemoryInput
{
    QByteArray bytes;
    qint64 position = 0;
};

ssize_t readMemory(void *handle, void *data, size_t count)
{
    auto *input = static_cast<MemoryInput *>(handle);
    const qint64 available = std::clamp<qint64>(input->bytes.size() - input->position, 0, qint64(count));
    std::copy_n(input->bytes.constData() + input->position, available, static_cast<char *>(data));
    input->position += available;
    return ssize_t(available);
}

off_t seekMemory(void *handle, off_t offset, int whence)
{
    auto *input = static_cast<MemoryInput *>(handle);
    const qint64 base = whence == SEEK_CUR ? input->position : whence == SEEK_END ? input->bytes.size() : 0;
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > input->bytes.size())
        return -1;
    input->position = target;
    return off_t(target);
}

} // namespace

std::optional<qint64> decodedLengthSamples(const QString &path)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    MemoryInput input{file.readAll(), 0};
    if (file.error() != QFileDevice::NoError || input.bytes.isEmpty())
        return std::nullopt;

    // Declared after the input it reads from, so it is closed first.
    const std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return std::nullopt;
    mpg123_handle *h = handle.get();
    if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) != MPG123_OK
        || mpg123_replace_reader_handle(h, readMemory, seekMemory, nullptr) != MPG123_OK
        || mpg123_open_handle(h, &input) != MPG123_OK || mpg123_scan(h) != MPG123_OK)
        return std::nullopt;
    const off_t samples = mpg123_length(h);
    if (samples <= 0)
        return std::nullopt;
    return qint64(samples);
}
