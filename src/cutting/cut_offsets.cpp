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
