/*
 * Runs the desktop notice sender against a dbus-daemon that each fixture test starts on a private
 * socket folder, with a fake notification service registered on it. PrivateBus::SetUp writes a
 * permissive session config, starts the daemon and reads its address from stdout. connect opens
 * named connections, which TearDown disconnects before stopping the daemon. The other tests point
 * the sender at no bus, at a bus without the service, or at an environment with no session bus at
 * all, and expect show to return false.
 */
#include "notification/desktop_notice.h"

#include "support/qstring_printer.h"
#include "support/wait_for.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One Notify call as the service received it; the fields it ignores are not kept.
struct ReceivedNotice
{
    QString appName;
    QString summary;
    QString body;
    int timeoutMs;
};

// A notification service as a desktop runs one, which keeps what it is asked to show.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Appended to on each Notify; the tests poll it with waitFor, since the call arrives
    // asynchronously.
    std::vector<ReceivedNotice> received;

public slots:
    // Its arguments follow the Notify method of the notification interface; exported as a slot, it
    // becomes callable over the bus.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeoutMs)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        received.push_back({appName, summary, body, timeoutMs});
        // Ids are the count of notices so far, so the first is 1.
        return uint(received.size());
    }
};

// A session bus of the test's own (dbus-daemon), stopped by its process id at the end.
class PrivateBus : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            << "scripts/setup.sh installs dbus-daemon";
        // A bus with no service files, so that no notification service of this machine is started.
        ASSERT_TRUE(m_folder.isValid());
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // Listens on a socket in the temporary folder and lets anyone send, receive and own names,
        // so both test connections can act as sender and service.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(m_folder.path())
                     + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                       "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // With --print-address=1 the daemon writes its address as one line on stdout, which SetUp
        // waits for.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(20000));
        // Stops waiting once a line is there or the daemon has died; in the second case the read
        // gives nothing and the empty-address assertion fails.
        ASSERT_TRUE(waitFor([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }

    void TearDown() override
    {
        // Both named connections are dropped first, so the named connections do not outlive this
        // test's daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("notice-sender"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notice-service"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(20000);
        }
    }

    // Each name gives a separate connection; the service and the sender use different names so
    // they are distinct peers on the bus.
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(m_address, name); }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

TEST_F(PrivateBus, TheNoticeReachesTheNotificationService)
{
    QDBusConnection serviceBus = connect(QStringLiteral("notice-service"));
    ASSERT_TRUE(serviceBus.isConnected());
    FakeNotificationService service;
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots));
    // The object at its path and the well-known name are both registered before the notice is
    // sent, so the call has somewhere to go.
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    const DesktopNotice notice(connect(QStringLiteral("notice-sender")));
    EXPECT_TRUE(notice.show(QStringLiteral("铃声已保存"), QStringLiteral("晴天_cut.mp3，时长 12.3 秒")));

    ASSERT_TRUE(waitFor([&] { return !service.received.empty(); }));
    ASSERT_EQ(service.received.size(), 1u);
    EXPECT_EQ(service.received[0].appName, QStringLiteral("Quenvox"));
    EXPECT_EQ(service.received[0].summary, QStringLiteral("铃声已保存"));
    EXPECT_EQ(service.received[0].body, QStringLiteral("晴天_cut.mp3，时长 12.3 秒"));
    // -1 is what the sender is expected to pass as the timeout.
    EXPECT_EQ(service.received[0].timeoutMs, -1);
}

TEST_F(PrivateBus, WithoutANotificationServiceNothingIsSent)
{
    // Nothing owns the notification service name on this bus, so show must report failure.
    const DesktopNotice notice(connect(QStringLiteral("notice-sender")));
    EXPECT_FALSE(notice.show(QStringLiteral("铃声已保存"), QStringLiteral("x_cut.mp3")));
}

TEST(DesktopNotice, WithoutABusNothingIsSent)
{
    // A socket path in a folder that does not exist, so the connection is never made.
    const DesktopNotice notice(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                             QStringLiteral("no-bus")));
    EXPECT_FALSE(notice.show(QStringLiteral("铃声已保存"), QStringLiteral("x_cut.mp3")));
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

// With no session bus running, none is asked for (libdbus would start one) and nothing is sent.
TEST(DesktopNotice, WithoutARunningSessionBusNoneIsStarted)
{
    QTemporaryDir runtimeFolder;
    ASSERT_TRUE(runtimeFolder.isValid());
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The runtime folder is a fresh empty one and the address is unset, so no session bus socket
    // can be found.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));

    EXPECT_FALSE(runningSessionBus().isConnected());
    EXPECT_FALSE(DesktopNotice().show(QStringLiteral("铃声已保存"), QStringLiteral("x_cut.mp3")));

    // qgetenv gives a null array for an unset variable, so the variable is unset again rather than
    // set to empty.
    if (savedAddress.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace

#include "desktop_notice_test.moc"
