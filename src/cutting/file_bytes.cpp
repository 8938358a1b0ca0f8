#include "cutting/file_bytes.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool writeFileBytes(const QString &path, QByteArrayView data)
{
    return writeCheckedFileBytes(path, data, {}) == WriteResult::Written;
}

WriteResult writeCheckedFileBytes(const QString &path, QByteArrayView data, const WrittenCheck &check)
{
    if (path.isEmpty())
        return WriteResult::WriteFailed;
    // QSaveFile writes beside the target and renames over it on commit, so a write that fails
    // half way (disk full, file-size limit) leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::WriteFailed;
    if (file.write(data.data(), data.size()) != data.size() || !file.flush()) {
        file.cancelWriting();
        return WriteResult::WriteFailed;
    }
    // The file being written may have no name yet (Linux's O_TMPFILE); its descriptor's entry in
    // /proc opens it anyway, for reading.
    if (check && !check(QStringLiteral("/proc/self/fd/%1").arg(file.handle()))) {
        file.cancelWriting();
        return WriteResult::CheckFailed;
    }
    return file.commit() ? WriteResult::Written : WriteResult::WriteFailed;
}

std::optional<QByteArray> readFileRange(const QByteArray &nativePath, ByteRange range)
{
    // Opened by its bytes: QFile would take the name through a QString, which cannot carry a name
    // that is not valid UTF-8.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    struct stat info
    {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    if (file.size() < range.endIndex())
        return std::nullopt;
    if (!file.seek(range.beginIndex))
        return std::nullopt;
    QByteArray bytes = file.read(range.count);
    if (bytes.size() != range.count)
        return std::nullopt;
    return bytes;
}
