#pragma once

#include <QtGlobal>

// A stretch of bytes by zero-based index and length.
struct ByteRange
{
    qint64 beginIndex = 0;
    qint64 count = 0;

    qint64 endIndex() const { return beginIndex + count; }
    bool operator==(const ByteRange &) const = default;
};
