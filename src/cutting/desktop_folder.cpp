#include "cutting/desktop_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString standardDesktopLocation()
{
    // writableLocation only names the folder; it never creates it.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString existingFolderOrHome(const QString &folder)
{
    // An empty name would be the current directory to QFileInfo.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return withTrailingSeparator(folder);
    return withTrailingSeparator(QDir::homePath());
}

QString desktopFolderPath(const DesktopLocationLookup &lookup) { return existingFolderOrHome(lookup()); }
