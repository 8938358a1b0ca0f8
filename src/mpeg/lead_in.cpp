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

// Whether a decoder that starts at frame `first` gives frames `exactFrom` … `last` exactly. It
// keeps the reservoir as libmpg123 does: a frame that asks for more bytes than the frames before
// it held is skipped, and then leaves nothing of the earlier frames behind its own data, so a
// later frame that reaches through it gets wrong bytes. A stream borrowing deeply throughout
// therefore needs one frame more than its reach.
bool decodesExactly(const FrameBytesLookup &frameAt, qint64 first, qint64 exactFrom, qint64 last)
{
    if (first < 0 || exactFrom < first)
        return false;
    qint64 heldBytes = 0;  // the audio data of the frames decoded so far
    qint64 trueBytes = 0;  // of those, the ones right before the next frame's data that are the stream's own
    for (qint64 frame = first; frame <= last; ++frame) {
        const std::optional<int> reach = mainDataBeginBytes(frameAt(frame));
        if (!reach)
            return false;
        const bool filled = *reach <= heldBytes;
        if (frame >= exactFrom && !(filled && *reach <= trueBytes))
            return false;
        const int data = mainDataBytes(frameAt(frame));
        trueBytes = data + (filled ? std::min<qint64>(*reach, trueBytes) : 0);
        heldBytes += data;
    }
    return true;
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

qint64 overlapFrames(const FrameHeader &header) { return header.isMpeg1() ? 1 : 2; }

qint64 leadInFrames(const FrameBytesLookup &frameAt, qint64 startFrame)
{
    if (startFrame <= 0)
        return 0;
    const std::optional<FrameHeader> header = layer3Header(frameAt(startFrame));
    if (!header)
        return 0;
    // The fewest frames before the start with which the start and its overlap frames decode
    // exactly. Where the stream before the start cannot give them (damage, or the stream's first
    // frames), take all there is.
    for (qint64 lead = 0; lead < startFrame; ++lead) {
        if (decodesExactly(frameAt, startFrame - lead, startFrame - overlapFrames(*header), startFrame))
            return lead;
    }
    return startFrame;
}
