// Plays one MP3 through MediaPlayer, as the program's engine does, until it ends or is killed:
// the stand-in whose CPU bench/playback_cpu.sh measures when the program itself cannot be
// started on a file. With a start position in ms, plays from there; with --trace, prints the
// position heard every 100 ms.
//
// Usage: play_file FILE [FROM_MS] [--trace]
#include "playback/media_player.h"

#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: play_file FILE [FROM_MS] [--trace]\n");
        return 2;
    }
    const int fromMs = arguments.size() > 2 && arguments[2] != QLatin1String("--trace") ? arguments[2].toInt() : 0;
    MediaPlayer player;
    QElapsedTimer clock;
    QTimer trace;
    QObject::connect(&trace, &QTimer::timeout, [&] {
        std::printf("%6lld ms: status %d, position %d\n", clock.elapsed(), int(player.status()), player.position());
    });
    QObject::connect(&player, &MediaPlayer::loadFailed, [&] {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        QCoreApplication::exit(1);
    });
    QObject::connect(&player, &MediaPlayer::loaded, [&] {
        if (!player.play(fromMs)) {
            std::fprintf(stderr, "cannot play %s\n", argv[1]);
            QCoreApplication::exit(1);
            return;
        }
        clock.start();
        if (arguments.contains(QLatin1String("--trace")))
            trace.start(100);
        // Nothing pauses or stops it here, so the next change of status is the end of the file.
        QObject::connect(&player, &MediaPlayer::statusChanged, &application, &QCoreApplication::quit);
    });
    player.open(QFile::encodeName(arguments[1]));
    return QCoreApplication::exec();
}
