#pragma once

#include "cutting/source_identity.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// The file the window has loaded, which the controllers ask instead of reading it back from the
// path box: its path as the file system's bytes, and the identity of the file found there when
// it loaded, so a file put in its place or rewritten since can be told apart.
class Session : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool hasFile() const { return !m_nativePath.isEmpty(); }
    QByteArray nativePath() const { return m_nativePath; }
    // The path as text, for showing it and for the calls that take text.
    QString path() const;
    std::optional<SourceIdentity> identity() const { return m_identity; }

    // Records `nativePath` as loaded, with the identity of the file there now.
    void setLoaded(const QByteArray &nativePath);
    void clear();

signals:
    void changed();

private:
    QByteArray m_nativePath;
    std::optional<SourceIdentity> m_identity;
};
