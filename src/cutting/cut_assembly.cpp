#include "cutting/cut_assembly.h"

#include "cutting/decoded_length.h"
#include "cutting/file_bytes.h"
#include "cutting/id3_tags.h"
#include "cutting/source_identity.h"
#include "mpeg/frame_header.h"
#include "mpeg/frame_map.h"
#include "mpeg/info_frame.h"
#include "mpeg/lead_in.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Layer III's decoder delay: a gapless decoder drops it on top of the encoder delay in the tag.
constexpr qint64 decoderDelaySamples = 529;
// Frames read before the start to find the lead-in: more than any reservoir reaches back (511 bytes
// on MPEG-1, 255 on MPEG-2/2.5, over frames of 24 bytes at the least), plus the overlap frames.
constexpr qint64 leadInSearchFrames = 48;
// How many frames before the start frame a cut may start at where the delay cannot drop the lead-in.
constexpr qint64 earliestAudibleFrames = 3;

} // namespace

std::optional<AssembledCut> assembleCut(const QByteArray &sourcePath, const FrameMap &frames, qint64 startMs,
                                        qint64 endMs)
{
    const std::vector<qint64> &offsets = frames.frameOffsetsBytes();
    const std::optional<SourceIdentity> source = sourceIdentityOf(sourcePath);
    if (offsets.empty() || !source)
        return std::nullopt;
    const qint64 fileBytes = source->sizeBytes;

    const qint64 frameCount = qint64(offsets.size());
    const qint64 spf = frames.samplesPerFrame();
    const qint64 leading = frames.leadingSamples();
    const qint64 rate = frames.sampleRate();
    const qint64 startSample = std::clamp<qint64>(std::max<qint64>(startMs, 0) * rate / 1000, 0, frames.lengthSamples());
    const qint64 endSample = endMs >= frames.lengthMs() ? frames.lengthSamples() : std::max<qint64>(endMs, 0) * rate / 1000;
    if (endSample <= startSample)
        return std::nullopt;
    const auto frameEnd = [&](qint64 index) { return index + 1 < frameCount ? offsets[size_t(index + 1)] : frames.endOffsetBytes(); };

    // Raw sample r of the stream is decoded sample r − leading; frame i holds raw samples from i · spf.
    const qint64 startFrame = frames.frameIndexAtSample(startSample);
    const qint64 startRaw = startSample + leading;
    const qint64 endRaw = endSample + leading;
    // The frame that holds the end mark's last sample is kept whole; padding drops what follows.
    const qint64 endFrame = std::clamp<qint64>((endRaw + spf - 1) / spf, startFrame + 1, frameCount);

    // The stretch before the start that may hold the lead-in, read with the cut's own frames.
    const qint64 searchFrom = std::max<qint64>(0, startFrame - leadInSearchFrames);
    const qint64 audioEndBytes = frameEnd(endFrame - 1);
    const std::optional<QByteArray> stretch =
        readFileRange(sourcePath, {offsets[size_t(searchFrom)], audioEndBytes - offsets[size_t(searchFrom)]});
    if (!stretch)
        return std::nullopt;
    const auto frameAt = [&](qint64 index) -> QByteArrayView {
        if (index < searchFrom || index >= endFrame)
            return {};
        const qint64 from = offsets[size_t(index)] - offsets[size_t(searchFrom)];
        return QByteArrayView(*stretch).sliced(from, frameEnd(index) - offsets[size_t(index)]);
    };
    const std::optional<FrameHeader> header = frameHeaderAt(frameAt(startFrame));

    // The source's own front: its ID3v2 tag, then perhaps its Xing/Info frame, then audio.
    const std::optional<QByteArray> front = readFileRange(sourcePath, {0, offsets.front()});
    if (!front)
        return std::nullopt;
    const qint64 tagBytes = std::min<qint64>(id3v2TagBytes(*front), front->size());
    std::optional<QByteArray> id3v1;
    if (fileBytes - id3v1TagBytes >= frames.endOffsetBytes()) {
        id3v1 = readFileRange(sourcePath, {fileBytes - id3v1TagBytes, id3v1TagBytes});
        if (id3v1 && !isId3v1Tag(*id3v1))
            id3v1.reset();
    }
    AssembledCut cut;
    cut.markedSamples = endSample - startSample;
    cut.sampleRate = int(rate);
    QByteArray infoFrame;
    qint64 firstFrame = startFrame;
    if (!header || header->layer != 3) {
        // Layers I and II have no reservoir and no gapless tag, and free-format frames tell no
        // length to build one from: their frames go out as they are, from the frame boundaries.
        cut.firstSourceSample = std::max<qint64>(0, startFrame * spf - leading);
        cut.lengthSamples = (endFrame - startFrame) * spf;
        cut.toleranceSamples = spf;
    } else {
        // A cut from 0 starts with the stream's first audio frame: on MPEG-2/2.5 the delays put
        // the first sample in the second frame.
        firstFrame = startSample == 0 ? 0 : startFrame - std::min(startFrame - searchFrom, leadInFrames(frameAt, startFrame));
        qint64 delay = startRaw - firstFrame * spf - decoderDelaySamples;
        cut.firstSourceSample = startSample;
        if (delay > maxGaplessSamples || delay < 0) {
            // The 12-bit delay cannot drop the samples before the mark within the start frame: the
            // cut starts at a frame boundary instead, the start frame's or, where its lead-in is
            // longer than the field can drop (reservoirs deep throughout, at low bitrates), the
            // latest of the few frames before it whose lead-in the field can drop. Failing that,
            // the lead-in is shortened to what the field can drop, at the risk of a few wrong
            // samples at the start.
            qint64 audibleFrame = startFrame;
            qint64 lead = startFrame - firstFrame;
            while (lead * spf - decoderDelaySamples > maxGaplessSamples && audibleFrame > searchFrom
                   && startFrame - audibleFrame < earliestAudibleFrames) {
                --audibleFrame;
                lead = std::min(audibleFrame - searchFrom, leadInFrames(frameAt, audibleFrame));
            }
            lead = std::min(lead, (maxGaplessSamples + decoderDelaySamples) / spf);
            firstFrame = audibleFrame - lead;
            delay = std::max<qint64>(0, lead * spf - decoderDelaySamples);
            cut.firstSourceSample = std::max<qint64>(0, firstFrame * spf + delay + decoderDelaySamples - leading);
            cut.toleranceSamples = std::max(spf, startSample - cut.firstSourceSample);
        }
        const qint64 rawSamples = (endFrame - firstFrame) * spf;
        const qint64 cutEndRaw = endRaw - firstFrame * spf;
        const qint64 padding = std::clamp<qint64>(rawSamples + decoderDelaySamples - cutEndRaw, 0, maxGaplessSamples);
        cut.lengthSamples = rawSamples - delay - padding;

        InfoFrameRequest request;
        request.audioHeader = *header;
        request.encoderDelaySamples = int(delay);
        request.paddingSamples = int(padding);
        request.musicCrc = crc16(QByteArrayView(*stretch).sliced(offsets[size_t(firstFrame)] - offsets[size_t(searchFrom)]));
        request.frameSizesBytes.reserve(size_t(endFrame - firstFrame));
        for (qint64 index = firstFrame; index < endFrame; ++index)
            request.frameSizesBytes.push_back(frameEnd(index) - offsets[size_t(index)]);
        request.sourceLameTag = lameTagOf(QByteArrayView(*front).sliced(tagBytes));
        infoFrame = buildInfoFrame(request);
    }

    const QByteArrayView audio = QByteArrayView(*stretch).sliced(offsets[size_t(firstFrame)] - offsets[size_t(searchFrom)]);
    cut.sourceAudio = {offsets[size_t(firstFrame)], audio.size()};
    cut.bytes = id3v2TagForCut(QByteArrayView(*front).first(tagBytes));
    cut.bytes.reserve(cut.bytes.size() + infoFrame.size() + audio.size() + id3v1TagBytes);
    cut.bytes += infoFrame;
    cut.bytes += audio;
    if (id3v1)
        cut.bytes += *id3v1;
    return cut;
}

bool decodesAsAssembled(const QString &writtenPath, const AssembledCut &cut)
{
    const std::optional<qint64> decoded = decodedLengthSamples(writtenPath);
    return decoded && std::abs(*decoded - cut.markedSamples) <= cut.toleranceSamples;
}
