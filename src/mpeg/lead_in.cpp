#include "mpeg/lead_in.h"

#include "mpeg/frame_header.h"

#include <algorithm>
#include <array>

namespace {

std::optional<FrameHeader> layer3Header(QByteArrayView frame)
{
    std::optional<FrameHeader> header = frameHeaderAt(frame);
    if (!header || header->layer != 3 || frame.size() < header->sideInfoOffset() + header->sideInfoBytes())
        return std::nullopt;
    return header;
}

// Frames before `frame` into which its main_data_begin reaches; empty when the stream before it
// cannot give those bytes.
std::optional<qint64> reservoirFrames(const FrameBytesLookup &frameAt, qint64 frame)
{
    const std::optional<int> reach = mainDataBeginBytes(frameAt(frame));
    if (!reach)
        return std::nullopt;
    qint64 frames = 0;
    for (int borrowed = 0; borrowed < *reach; ++frames) {
        if (frame - frames - 1 < 0)
            return std::nullopt;
        borrowed += mainDataBytes(frameAt(frame - frames - 1));
    }
    return frames;
}

} // namespace

std::optional<int> mainDataBeginBytes(QByteArrayView frame)
{
    const std::optional<FrameHeader> header = layer3Header(frame);
    if (!header)
        return std::nullopt;
    const auto *side = reinterpret_cast<const std::uint8_t *>(frame.data()) + header->sideInfoOffset();
    // 9 bits on MPEG-1, where the reservoir holds up to 511 bytes; 8 bits on MPEG-2/2.5.
    if (header->isMpeg1())
        return (side[0] << 1) | (side[1] >> 7);
    return side[0];
}

int mainDataBytes(QByteArrayView frame)
{
    const std::optional<FrameHeader> header = layer3Header(frame);
    if (!header)
        return 0;
    return std::max(0, header->frameBytes() - header->sideInfoOffset() - header->sideInfoBytes());
}

qint64 leadInFrames(const FrameBytesLookup &frameAt, qint64 startFrame)
{
    if (startFrame <= 0)
        return 0;
    const std::optional<FrameHeader> header = layer3Header(frameAt(startFrame));
    if (!header)
        return 0;
    const qint64 overlapFrames = header->isMpeg1() ? 1 : 2;
    // Frame startFrame − k must decode exactly for k = 0 … overlapFrames: each needs the frames its
    // reservoir reaches into. Where the stream before the start cannot give them (damage, or the
    // stream's first frames), take all there is.
    qint64 lead = 0;
    for (qint64 k = 0; k <= overlapFrames && startFrame - k >= 0; ++k) {
        const std::optional<qint64> reservoir = reservoirFrames(frameAt, startFrame - k);
        lead = std::max(lead, reservoir ? k + *reservoir : startFrame);
    }
    return std::min(lead, startFrame);
}
