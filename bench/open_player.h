#pragma once

#include "playback/media_player.h"

#include <QEventLoop>
#include <QFile>

// Loads `path` into `player` and waits until it is loaded or failed: true once loaded.
inline bool openPlayer(MediaPlayer &player, const QString &path)
{
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&player, &MediaPlayer::loaded, &loop, [&] {
        loaded = true;
        loop.quit();
    });
    QObject::connect(&player, &MediaPlayer::loadFailed, &loop, &QEventLoop::quit);
    player.open(QFile::encodeName(path));
    loop.exec();
    return loaded;
}
