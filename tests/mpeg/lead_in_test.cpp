#include "mpeg/frame_header.h"
#include "mpeg/lead_in.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame of `header`'s four bytes, padded with zeros to its length, whose side information begins
// with `mainDataBegin` (9 bits on MPEG-1, 8 on MPEG-2/2.5) behind the CRC when there is one.
QByteArray frameWith(std::array<std::uint8_t, 4> header, int mainDataBegin)
{
    const std::optional<FrameHeader> parsed = parseFrameHeader(header);
    QByteArray frame(parsed ? parsed->frameBytes() : 64, '\0');
    for (size_t i = 0; i < header.size(); ++i)
        frame[qsizetype(i)] = char(header[i]);
    if (!parsed)
        return frame;
    const int side = parsed->sideInfoOffset();
    if (parsed->isMpeg1()) {
        frame[side] = char(mainDataBegin >> 1);
        frame[side + 1] = char((mainDataBegin & 1) << 7);
    } else {
        frame[side] = char(mainDataBegin);
    }
    return frame;
}

constexpr std::array<std::uint8_t, 4> mpeg1Stereo128{0xFF, 0xFB, 0x90, 0x64}; // 417 bytes, 381 of data
constexpr std::array<std::uint8_t, 4> mpeg1Mono128Crc{0xFF, 0xFA, 0x90, 0xC4}; // CRC, 417 bytes, 394 of data
constexpr std::array<std::uint8_t, 4> mpeg2Stereo64{0xFF, 0xF3, 0x80, 0x64};  // 208 bytes, 187 of data
constexpr std::array<std::uint8_t, 4> mpeg1Layer2{0xFF, 0xFD, 0x90, 0x64};

} // namespace

TEST(SideInformation, MainDataBeginIsReadWhereTheHeaderPutsIt)
{
    struct Case
    {
        const char *what;
        std::array<std::uint8_t, 4> header;
        int mainDataBegin;
        int dataBytes;
    };
    const Case cases[] = {
        {"MPEG-1 stereo, 9 bits", mpeg1Stereo128, 511, 417 - 4 - 32},
        {"MPEG-1 stereo, low bit", mpeg1Stereo128, 1, 417 - 4 - 32},
        {"MPEG-1 mono behind a CRC", mpeg1Mono128Crc, 300, 417 - 6 - 17},
        {"MPEG-2 stereo, 8 bits", mpeg2Stereo64, 255, 208 - 4 - 17},
    };
    for (const Case &c : cases) {
        const QByteArray frame = frameWith(c.header, c.mainDataBegin);
        EXPECT_EQ(mainDataBeginBytes(frame), c.mainDataBegin) << c.what;
        EXPECT_EQ(mainDataBytes(frame), c.dataBytes) << c.what;
    }
    EXPECT_FALSE(mainDataBeginBytes(frameWith(mpeg1Layer2, 0))) << "layer II has no reservoir";
    EXPECT_FALSE(mainDataBeginBytes(frameWith(mpeg1Stereo128, 5).left(20))) << "side information cut short";
}

// A stream of ten frames whose main_data_begin values are given; how many frames must precede each
// start frame.
TEST(LeadIn, CoversTheReservoirOfTheStartAndOfItsOverlapFrames)
{
    struct Case
    {
        const char *what;
        std::array<std::uint8_t, 4> header;
        std::vector<int> mainDataBegins; // of frames 0 … 9
        qint64 startFrame;
        qint64 leadIn;
    };
    const std::vector<int> none(10, 0);
    const Case cases[] = {
        // MPEG-1: one overlap frame; 381 data bytes a frame.
        {"no reservoir: the overlap frame", mpeg1Stereo128, none, 5, 1},
        {"start reaches one frame back", mpeg1Stereo128, {0, 0, 0, 0, 0, 200, 0, 0, 0, 0}, 5, 1},
        {"start reaches two frames back", mpeg1Stereo128, {0, 0, 0, 0, 200, 500, 0, 0, 0, 0}, 5, 2},
        {"overlap frame reaches back in turn", mpeg1Stereo128, {0, 0, 0, 100, 400, 10, 0, 0, 0, 0}, 5, 3},
        // Each frame asks for more than the one before holds: the decoder skips the first two it
        // gets, and the third fills only from the second's own data, so one more frame is needed.
        {"a reservoir deep throughout", mpeg1Stereo128, std::vector<int>(10, 450), 5, 4},
        {"never before the first frame", mpeg1Stereo128, {0, 500, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
        {"first frame needs none", mpeg1Stereo128, none, 0, 0},
        // MPEG-2: two overlap frames; 187 data bytes a frame.
        {"MPEG-2 overlap frames", mpeg2Stereo64, none, 6, 2},
        {"MPEG-2 second overlap frame reaches back", mpeg2Stereo64, {0, 0, 0, 100, 250, 0, 0, 0, 0, 0}, 6, 4},
        {"layer II: no lead-in", mpeg1Layer2, none, 5, 0},
    };
    for (const Case &c : cases) {
        std::vector<QByteArray> stream;
        for (const int begin : c.mainDataBegins)
            stream.push_back(frameWith(c.header, begin));
        const FrameBytesLookup frameAt = [&](qint64 index) {
            return index >= 0 && index < qint64(stream.size()) ? QByteArrayView(stream[size_t(index)])
                                                                : QByteArrayView();
        };
        EXPECT_EQ(leadInFrames(frameAt, c.startFrame), c.leadIn) << c.what;
    }
}
