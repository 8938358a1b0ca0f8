#pragma once

#include <QFile>
#include <QtGlobal>

// Bytes this process has read so far, all threads together (rchar in /proc/self/io): how far a
// scan of a file got, without timing it. −1 when the kernel does not tell.
inline qint64 bytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray contents = io.readAll();
    for (const QByteArray &line : contents.split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
