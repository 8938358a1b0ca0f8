#include "cutting/source_identity.h"

#include <sys/stat.h>

std::optional<SourceIdentity> sourceIdentityOf(const QByteArray &nativePath)
{
    struct stat info
    {};
    if (nativePath.isEmpty() || ::stat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    return SourceIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                          qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}
