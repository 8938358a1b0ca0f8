#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Everything the file at `path` holds; empty when it cannot be read.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
