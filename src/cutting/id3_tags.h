#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The tags a cut takes over from its source. Only ID3: APEv2 and Lyrics3 tags, which stand between
// the audio and the ID3v1 tag, are left out of a cut, as few players read them.

// Bytes of the ID3v2 tag at the start of `fileStart` (header, body and any footer); 0 without one.
// `fileStart` needs only its first 10 bytes.
qint64 id3v2TagBytes(QByteArrayView fileStart);

// The ID3v2 tag `tag` as a cut of the song carries it: unchanged, unless it holds frames that
// describe the whole song's audio and would lie about the cut (TLEN, the length; SEEK, a byte
// position), which are then dropped from a rewritten tag. Empty when `tag` is empty.
QByteArray id3v2TagForCut(QByteArrayView tag);

inline constexpr qint64 id3v1TagBytes = 128;

// True when `last128` (a file's last 128 bytes) is an ID3v1 tag.
bool isId3v1Tag(QByteArrayView last128);
