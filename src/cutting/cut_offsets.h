#pragma once

#include <QtGlobal>

class FrameMap;

// The one-based offset at which a cut marked at `positionMs` begins or ends: the first byte of the
// MP3 frame that holds the position (a negative position counts as 0), or the end of the audio
// frames at or past the end. 0 when there are no frames, so a cut of nothing loaded is empty.
// Cutting on frames needs no whole-file read: the decoder has already found every frame.
qint64 cutOffsetAtMs(const FrameMap &frames, qint64 positionMs);
