#pragma once

#include "mpeg/frame_header.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <optional>

// Layer III frames borrow bytes from the frames before them (the bit reservoir): a frame's
// main_data_begin says how many bytes before its own header its audio data starts. A stream that
// starts at a frame without those bytes decodes to silence, then to wrong audio, until the
// reservoir has filled. These helpers say how many frames must come before a start frame.

// main_data_begin of the layer III frame whose bytes begin `frame`; empty when it is no layer III
// frame or too short to hold its side information.
std::optional<int> mainDataBeginBytes(QByteArrayView frame);

// Bytes of audio data a layer III frame holds after its header, CRC and side information, which
// later frames may borrow; 0 when it is no layer III frame.
int mainDataBytes(QByteArrayView frame);

// The bytes of frame `index` of a stream (at least its header and side information), or an empty
// view when there is no such frame.
using FrameBytesLookup = std::function<QByteArrayView(qint64 index)>;

// The frames before a frame whose output the decoder overlaps with that frame's first samples: one
// on MPEG-1, whose frames hold two granules; two on MPEG-2/2.5, whose frames hold one.
qint64 overlapFrames(const FrameHeader &header);

// How many frames must stand before frame `startFrame` for it to decode exactly: those its
// reservoir reaches back into, and its overlap frames, each with the reservoir it needs in turn, as
// libmpg123 fills it. Never more than `startFrame`; 0
// for layers I and II, which have no reservoir.
qint64 leadInFrames(const FrameBytesLookup &frameAt, qint64 startFrame);
