#pragma once

#include <QString>

#include <functional>

// Where the platform says the user's desktop is, as it says it; empty when it knows none.
using DesktopLocationLookup = std::function<QString()>;
QString standardDesktopLocation();

// `folder` with a "/" appended when it lacks one; an empty folder stays empty.
QString withTrailingSeparator(const QString &folder);

// `folder`, ending with "/", when it is an existing folder; else the user's home folder. A name
// proposed in it never lands in the current directory, which start-up makes the program's own.
QString existingFolderOrHome(const QString &folder);

// The current user's desktop folder, ending with "/", looked up without creating it; the home
// folder when the lookup finds none or names a folder that does not exist (common on Linux).
QString desktopFolderPath(const DesktopLocationLookup &lookup = standardDesktopLocation);
