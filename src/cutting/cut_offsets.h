#pragma once

#include <QtGlobal>

class FrameMap;

// The one-based offset at which a cut marked at `positionMs` begins or ends: the first byte of the
// MP3 frame that holds the position (a negative position counts as 0), or the end of the audio
// frames at or past the end. 0 when there are no frames, so a cut of nothing loaded is empty.
// Cutting on frames needs no whole-file read: the decoder has already found every frame.
qint64 cutOffsetAtMs(const FrameMap &frames, qint64 positionMs);

// How many frames a cut between the one-based offsets `startOffset` and `endOffset` holds, by their
// headers: those at or after the cut's first byte and before its end. Marks stand on frame starts,
// so every frame counted is whole.
qint64 framesBetween(const FrameMap &frames, qint64 startOffset, qint64 endOffset);

// The fewest frames a cut must hold to decode to any sound. libmpg123 takes a frame header for
// the start of a stream only when the next frame's header follows it, so a lone frame decodes to
// nothing at all.
inline constexpr qint64 fewestAudibleFrames = 2;
