#pragma once

#include "cutting/byte_range.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class FrameMap;

// A cut as it is saved: the source's ID3v2 tag, a fresh Xing/Info frame that describes the cut, a
// few lead-in frames, the frames between the marks, and the source's ID3v1 tag. The audio frames
// are the source's own bytes, one contiguous range of them, neither decoded nor changed. The lead-in
// frames give the first marked frame the bit reservoir and the decoder overlap it needs, and the new
// frame's encoder delay and padding make gapless decoders drop what lies outside the marks.
struct AssembledCut
{
    QByteArray bytes;
    ByteRange sourceAudio;        // the source's frames the cut holds, lead-in included
    qint64 firstSourceSample = 0; // the source's decoded sample that the cut's decoding starts with
    qint64 lengthSamples = 0;     // what a gapless decoder makes of the cut, per channel
    qint64 markedSamples = 0;     // what the marks ask for
    // How far lengthSamples may lie from markedSamples: 0 where the trim went to the sample, a
    // frame where it had to stop at a frame boundary.
    qint64 toleranceSamples = 0;
    int sampleRate = 44100;

    // To the nearest ms.
    qint64 lengthMs() const { return (lengthSamples * 1000 + sampleRate / 2) / sampleRate; }
};

// The cut of the file named by `sourcePath` (the file system's own bytes), whose frames `frames` maps, from `startMs` to `endMs`
// (at or past the length: to the end). Reads only the tags and the frames it needs. Empty when
// the file cannot be read, no longer holds those frames, or the marks hold no frame.
std::optional<AssembledCut> assembleCut(const QByteArray &sourcePath, const FrameMap &frames, qint64 startMs,
                                        qint64 endMs);

// Whether the cut written at `writtenPath`, decoded again, has the length the marks ask for: to the
// sample, or within the frame where the trim stopped at a frame boundary.
bool decodesAsAssembled(const QString &writtenPath, const AssembledCut &cut);
