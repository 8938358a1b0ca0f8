#pragma once

#include <QIcon>

// The program's icon, compiled into quenvox_assets as a Qt resource: a 64 × 64 raster of the
// artwork that is installed from packaging/io.github.quenvox.quenvox.svg for the desktop.
inline constexpr char applicationIconPath[] = ":/quenvox/icon.png";
inline constexpr int applicationIconSize = 64;

// The icon from its pixels alone: no icon engine plugin is looked up for it.
QIcon applicationIcon();
