// Plays one MP3 through MediaPlayer, as the program's engine does, until it ends or is killed:
// the stand-in whose CPU bench/playback_cpu.sh measures when the program itself cannot be
// started on a file.
//
// Usage: play_file FILE
#include "playback/media_player.h"

#include <QFile>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: play_file FILE\n");
        return 2;
    }
    MediaPlayer player;
    if (!player.open(QFile::encodeName(QString::fromLocal8Bit(argv[1]))) || !player.play(0)) {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        return 1;
    }
    // Nothing pauses or stops it here, so the next change of status is the end of the file.
    QObject::connect(&player, &MediaPlayer::statusChanged, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
