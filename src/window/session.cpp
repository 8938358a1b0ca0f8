/*
 * Keeps the loaded path as file-system bytes with its identity, emitting changed() on each load
 * and on each clear that empties something.
 */
#include "window/session.h"

#include <QFile>

QString Session::path() const { return QFile::decodeName(m_nativePath); }

void Session::setLoaded(const QByteArray &nativePath)
{
    m_nativePath = nativePath;
    m_identity = sourceIdentityOf(nativePath);
    emit changed();
}

void Session::clear()
{
    if (m_nativePath.isEmpty() && !m_identity)
        return;
    m_nativePath.clear();
    m_identity.reset();
    emit changed();
}
