#pragma once

#include "cutting/byte_range.h"

#include <QByteArray>

#include <algorithm>

// The reference the tests cut by: a byte range asked for by a one-based start and a count, as the
// marks name it, and the bytes it takes from data held in memory.

// The range a one-based `start` and a `count` ask for before any length is known: a start of 0
// or less begins at the first byte, a negative count asks for nothing.
inline ByteRange requestedRange(qint64 start, qint64 count)
{
    return {std::max<qint64>(start, 1) - 1, std::max<qint64>(count, 0)};
}

// The bytes that bytesMid takes from data of `dataLength` bytes: the requested range cut back to
// what the data holds.
inline ByteRange byteRangeWithin(qint64 dataLength, qint64 start, qint64 count)
{
    const ByteRange requested = requestedRange(start, count);
    const qint64 beginIndex = std::min(requested.beginIndex, dataLength);
    return {beginIndex, std::min(requested.count, dataLength - beginIndex)};
}

// The `count` bytes of `data` from the one-based position `start`, as far as the data reaches.
inline QByteArray bytesMid(const QByteArray &data, qint64 start, qint64 count)
{
    const ByteRange range = byteRangeWithin(data.size(), start, count);
    return data.mid(range.beginIndex, range.count);
}
