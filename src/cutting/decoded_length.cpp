#include "cutting/decoded_length.h"

#include <QFile>

#include <mpg123.h>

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

} // namespace

std::optional<qint64> decodedLengthSamples(const QString &path)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    const std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return std::nullopt;
    mpg123_handle *h = handle.get();
    if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) != MPG123_OK
        || mpg123_open(h, QFile::encodeName(path).constData()) != MPG123_OK || mpg123_scan(h) != MPG123_OK)
        return std::nullopt;
    const off_t samples = mpg123_length(h);
    if (samples <= 0)
        return std::nullopt;
    return qint64(samples);
}
