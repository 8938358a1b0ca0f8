#include "cutting/cut_offsets.h"

#include "mpeg/frame_map.h"

#include <algorithm>

qint64 cutOffsetAtMs(const FrameMap &frames, qint64 positionMs)
{
    if (frames.isEmpty())
        return 0;
    // Offsets are one-based, frame offsets zero-based.
    return frames.offsetAtMs(std::max<qint64>(positionMs, 0)) + 1;
}

qint64 framesBetween(const FrameMap &frames, qint64 startOffset, qint64 endOffset)
{
    const std::vector<qint64> &offsets = frames.frameOffsetsBytes();
    // One-based offsets o begin at zero-based index o − 1, where a frame's header stands.
    const auto first = std::lower_bound(offsets.begin(), offsets.end(), startOffset - 1);
    const auto end = std::lower_bound(first, offsets.end(), endOffset - 1);
    return end - first;
}
