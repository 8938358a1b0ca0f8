#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// What tells the file that was loaded from another one at the same path: a file put in its place
// has another inode, and one written over in place another size or modification time.
struct SourceIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 sizeBytes = 0;
    qint64 modifiedNs = 0; // since the epoch, to the nanosecond the file system keeps

    bool operator==(const SourceIdentity &) const = default;
};

// The identity of the file named by `nativePath` (the file system's own bytes) now; empty when
// there is none to look at.
std::optional<SourceIdentity> sourceIdentityOf(const QByteArray &nativePath);
