#pragma once

#include <QString>

// The longest name, in bytes of the file-name encoding, that the file system holding `folder`
// accepts for one of its entries (255 when it does not say).
long fileNameLimitBytes(const QString &folder);

// `folder` + `baseName` + `suffix`, with `baseName` cut short at a character boundary (never
// inside a letter and its accents) as far as needed for the name to fit the limit of the file
// system holding `folder`; the suffix always stays whole. `folder` ends with "/".
QString fittingPath(const QString &folder, const QString &baseName, const QString &suffix);
