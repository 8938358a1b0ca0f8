#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// What tells the file that was loaded from another one at the same path: a file put in its place
// has another inode, and one written over in place another size, modification time or change
// time. The change time is the one no program can set back.
struct SourceIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 sizeBytes = 0;
    qint64 modifiedNs = 0; // since the epoch, to the nanosecond the file system keeps
    qint64 changedNs = 0;  // the same, of the inode's last change

    bool operator==(const SourceIdentity &) const = default;
};

// The identity of the file named by `nativePath` (the file system's own bytes) now; empty when
// there is none to look at.
std::optional<SourceIdentity> sourceIdentityOf(const QByteArray &nativePath);
