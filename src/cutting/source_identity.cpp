/*
 * Reads a file's device, inode, size, and modification and change times with stat, for comparison
 * with an earlier reading.
 */
#include "cutting/source_identity.h"

#include <sys/stat.h>

std::optional<SourceIdentity> sourceIdentityOf(const QByteArray &nativePath)
{
    struct stat info
    {};
    if (nativePath.isEmpty() || ::stat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    // 2 s and 5 ns fold into 2000000005 ns.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return SourceIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                          nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}
