/*
 * Builds a file path whose name fits the file system's per-name byte limit, shortening the base
 * name one grapheme at a time from its end.
 */
#include "cutting/fitting_name.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <unistd.h>

long fileNameLimitBytes(const QString &folder)
{
    constexpr long unknownLimit = 255; // what every file system a desktop uses allows
    // pathconf gives -1 when the folder cannot be asked or sets no limit.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : unknownLimit;
}

QString fittingPath(const QString &folder, const QString &baseName, const QString &suffix)
{
    const long limit = fileNameLimitBytes(folder);
    const auto fits = [&](const QString &name) { return QFile::encodeName(name + suffix).size() <= limit; };
    QString name = baseName;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, baseName);
    characters.toEnd();
    // When even the bare suffix is too long, the loop ends at the start of the base name and
    // leaves it empty.
    while (!fits(name) && characters.toPreviousBoundary() >= 0)
        name.truncate(characters.position());
    return folder + name + suffix;
}
