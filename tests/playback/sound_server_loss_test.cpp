// The sound server of this test's own: gone while playing, then back. Playback goes on silently from
// where it was heard, the loss is told once, and the next play is heard on the server again.
#include "playback/media_player.h"

#include "support/fixtures.h"
#include "support/player_loading.h"
#include "support/wait_for.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A PulseAudio daemon with a null sink on a socket in `folder`, stopped by its process id.
class PrivateSoundServer
{
public:
    explicit PrivateSoundServer(const QString &folder)
        : m_folder(folder)
    {}
    ~PrivateSoundServer() { stop(); }

    QString socket() const { return m_folder + QStringLiteral("/native"); }

    bool start()
    {
        QDir(m_folder).mkpath(QStringLiteral("home"));
        QDir(m_folder).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_folder + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QStringLiteral("/run"));
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--enable-memfd=no"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket()),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=loss_null")});
        return m_daemon.waitForStarted(10000) && waitFor([&] { return QFile::exists(socket()); });
    }
    void stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
        QFile::remove(socket());
    }

private:
    QString m_folder;
    QProcess m_daemon;
};

} // namespace

TEST(SoundServerLoss, PlaybackGoesOnSilentlyIsToldOnceAndPlayReconnects)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "needs the pulseaudio daemon";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PrivateSoundServer server(folder.path());
    ASSERT_TRUE(server.start());
    // Read by libpulse at each connection.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(server.socket()));
    qputenv("PULSE_COOKIE", QFile::encodeName(folder.filePath(QStringLiteral("cookie"))));

    MediaPlayer player;
    QSignalSpy lost(&player, &MediaPlayer::soundOutputLost);
    QSignalSpy noOutput(&player, &MediaPlayer::noSoundOutput);
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));
    ASSERT_TRUE(player.play(2000));
    // Heard on the server: the position moves on from where it started.
    ASSERT_TRUE(waitFor([&] { return player.position() >= 2500; }));
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_TRUE(noOutput.isEmpty());

    server.stop();
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; })) << "the loss was not told";
    // The position held where it was heard and goes on from there on the silent clock.
    const int afterLossMs = player.position();
    EXPECT_GE(afterLossMs, 2500);
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    ASSERT_TRUE(waitFor([&] { return player.position() >= afterLossMs + 500; }));
    EXPECT_LT(player.position(), afterLossMs + 5000);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(noOutput.isEmpty());

    // With the server back, the next play is heard on it again.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(player.play(10000));
    ASSERT_TRUE(waitFor([&] { return player.position() >= 10300; }));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(noOutput.isEmpty()) << "the play after the server came back did not reach it";

    // Without it the next play runs on the silent clock and says there is no sound output.
    server.stop();
    ASSERT_TRUE(waitFor([&] { return lost.size() == 2; }));
    ASSERT_TRUE(player.play(20000));
    ASSERT_TRUE(waitFor([&] { return noOutput.size() == 1; }));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Playing);
    EXPECT_TRUE(waitFor([&] { return player.position() >= 20300; }));
}
