#include "notification/desktop_notice.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
// The service chooses how long a notice stays.
constexpr int serverDefaultTimeout = -1;

} // namespace

QDBusConnection runningSessionBus()
{
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
        || (!runtimeFolder.isEmpty() && QFileInfo::exists(runtimeFolder + QStringLiteral("/bus"))))
        return QDBusConnection::sessionBus();
    return QDBusConnection(QStringLiteral("quenvox-no-session-bus"));
}

DesktopNotice::DesktopNotice(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

bool DesktopNotice::show(const QString &summary, const QString &body) const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // Many desktops start their notification service on the first notice (D-Bus activation).
    const QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus->isServiceRegistered(service) && !bus->activatableServiceNames().value().contains(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    call << QStringLiteral("Quenvox") << 0u << QStringLiteral("audio-x-generic") << summary << body << QStringList()
         << QVariantMap() << serverDefaultTimeout;
    // Sent, not called: a slow notification service never holds up the window.
    return m_bus.send(call);
}
