#pragma once

#include "mpeg/frame_map.h"
#include "playback/media_player.h"
#include "support/wait_for.h"

#include <QFile>
#include <QString>

#include <optional>

// Starts loading `path` and lets events run until the player says how the load ended: true once
// loaded, false once it failed or the deadline passed.
inline bool openAndWait(MediaPlayer &player, const QString &path, int timeoutMs = 60000)
{
    bool ended = false;
    bool loaded = false;
    const QMetaObject::Connection onLoaded = QObject::connect(&player, &MediaPlayer::loaded, [&] {
        ended = true;
        loaded = true;
    });
    const QMetaObject::Connection onFailed =
        QObject::connect(&player, &MediaPlayer::loadFailed, [&](OpenFailure) { ended = true; });
    player.open(QFile::encodeName(path));
    waitFor([&] { return ended; }, timeoutMs);
    QObject::disconnect(onLoaded);
    QObject::disconnect(onFailed);
    return loaded;
}

// Zero-based byte offset of the first byte of the MP3 frame whose audio holds `positionMs` in the
// player's open file; empty with nothing open.
inline std::optional<qint64> frameOffsetAtMs(const MediaPlayer &player, qint64 positionMs)
{
    if (player.status() == MediaPlayer::Status::NotReady)
        return std::nullopt;
    return player.frameMap().offsetAtMs(positionMs);
}
