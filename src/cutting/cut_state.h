#pragma once

#include <QtGlobal>

#include <optional>

// Where the marked cut begins and ends: one-based byte offsets into the loaded file, so an offset
// o means the cut starts at zero-based index o − 1. 0 until marked and never reset; 64 bits so
// files past 2 GiB cut correctly.
struct CutState
{
    qint64 cutStartOffset = 0;
    qint64 cutEndOffset = 0;
    // MP3 frames between the marks, known once the end is marked on the loaded file's frames.
    std::optional<qint64> framesMarked;
    // The playback positions at which the marks were made, in ms: a save trims the cut to them.
    qint64 cutStartMs = 0;
    qint64 cutEndMs = 0;
};
