/*
 * Measures and rewrites the ID3 tags a cut carries. The ID3v2 size comes from its 10-byte header.
 * The tag body is parsed with TagLib from memory and re-rendered only when it must lose length or
 * seek frames. The ID3v1 check looks at a trailing 128-byte block.
 */
#include "cutting/id3_tags.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include <cstdint>

qint64 id3v2TagBytes(QByteArrayView fileStart)
{
    if (fileStart.size() < 10 || !fileStart.startsWith("ID3"))
        return 0;
    qint64 body = 0;
    for (int i = 6; i < 10; ++i) {
        const auto byte = std::uint8_t(fileStart[i]);
        if (byte & 0x80) // not synchsafe: no tag
            return 0;
        // Each size byte holds 7 bits: 00 00 02 01 gives 2 × 128 + 1 = 257 body bytes, 267 with
        // the header.
        body = (body << 7) | byte;
    }
    // Flag bit 0x10 of byte 5 marks a 10-byte footer after the body.
    const bool footer = (std::uint8_t(fileStart[5]) & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

QByteArray id3v2TagForCut(QByteArrayView tag)
{
    const QByteArray unchanged = tag.toByteArray();
    if (tag.isEmpty())
        return unchanged;
    TagLib::ByteVector bytes(tag.data(), unsigned(tag.size()));
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag *parsed = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!parsed)
        return unchanged;
    const TagLib::ID3v2::FrameListMap &frames = parsed->frameListMap();
    // Without either frame the input bytes come back as they are, so an untouched tag is never
    // re-rendered.
    if (!frames.contains("TLEN") && !frames.contains("SEEK"))
        return unchanged;
    parsed->removeFrames("TLEN");
    parsed->removeFrames("SEEK");
    // Version 2.3 stays 2.3 for the players that read no other; 2.2 and 2.4 become 2.4.
    const auto version = parsed->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    const TagLib::ByteVector rendered = parsed->render(version);
    return QByteArray(rendered.data(), qsizetype(rendered.size()));
}

bool isId3v1Tag(QByteArrayView last128) { return last128.size() == id3v1TagBytes && last128.startsWith("TAG"); }
