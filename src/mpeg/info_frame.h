#pragma once

#include "mpeg/frame_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The frame that stands in front of a stream's audio frames and describes them: a layer III frame
// whose audio is silent and whose data holds a Xing header ("Xing" for VBR, "Info" for CBR: frame
// and byte counts, a table of contents for seeking) followed by a 36-byte LAME tag (encoder delay
// and padding for gapless decoding, the music length and two CRCs). Decoders play no sound for it.

// CRC-16 as the LAME tag computes it (polynomial 0x8005, reflected, starting from `crc`).
quint16 crc16(QByteArrayView bytes, quint16 crc = 0);

// The 12-bit delay and padding fields hold at most this many samples.
inline constexpr int maxGaplessSamples = 4095;

// A source's LAME tag, whose encoder details (version, method, lowpass, flags, presets) a new
// tag for part of the same stream keeps.
using LameTagBytes = std::array<std::uint8_t, 36>;

// The LAME tag of the stream whose first frame is `frame`, when that frame is a Xing/Info frame
// with one.
std::optional<LameTagBytes> lameTagOf(QByteArrayView frame);

// True when `frame` is a Xing/Info frame rather than audio.
bool isInfoFrame(QByteArrayView frame);

struct InfoFrameRequest
{
    FrameHeader audioHeader;            // a header of the stream: version, rate and channel mode
    std::vector<qint64> frameSizesBytes; // the audio frames the new frame describes, in order
    int encoderDelaySamples = 0;        // gapless decoders drop these plus the decoder's own delay
    int paddingSamples = 0;             // and these at the end
    quint16 musicCrc = 0;               // crc16 of the audio frames' bytes
    std::optional<LameTagBytes> sourceLameTag;
};

// The Xing ("Xing" when the frames' bitrates differ, else "Info") frame with its LAME tag for the
// frames of `request`; delay and padding are clamped to 0 … maxGaplessSamples.
QByteArray buildInfoFrame(const InfoFrameRequest &request);
