#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Samples per channel that libmpg123, decoding gaplessly, makes of the MP3 file at `path`: the
// frames it finds on a scan of the whole file, less the delay and padding its Xing/Info frame
// names. Empty when the file cannot be opened or holds no audio.
std::optional<qint64> decodedLengthSamples(const QString &path);
