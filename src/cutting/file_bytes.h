#pragma once

#include "cutting/byte_range.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include <functional>

// Looks at bytes once they are on disk, by a path that reads them, before they replace a file.
using WrittenCheck = std::function<bool(const QString &writtenPath)>;

enum class WriteResult { Written, WriteFailed, CheckFailed };

// Replaces the file at `path` by `data` atomically: afterwards it holds either all of `data` or
// what it held before. False for an empty path or any failure to write.
bool writeFileBytes(const QString &path, QByteArrayView data);

// The same, but the written bytes replace the file only when `check` accepts them as read back
// from the disk; when it does not, the file holds what it held before.
WriteResult writeCheckedFileBytes(const QString &path, QByteArrayView data, const WrittenCheck &check);

// Exactly the bytes of `range` from the regular file named by `nativePath` in the file system's own
// bytes; nothing when the file cannot be read or no longer reaches the end of the range.
std::optional<QByteArray> readFileRange(const QByteArray &nativePath, ByteRange range);
