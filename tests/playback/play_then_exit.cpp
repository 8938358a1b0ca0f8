// Plays FILE for 300 ms into the sound server, stops, and ends the process at once, as a user
// who closes the window while it plays: what exit_after_playback_test runs again and again.
#include "playback/media_player.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    MediaPlayer player;
    if (!player.open(QString::fromLocal8Bit(argv[1])) || !player.play(0))
        return 3;
    QTimer::singleShot(300, &application, [&] {
        player.close();
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
