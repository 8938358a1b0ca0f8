#pragma once

#include <QDBusConnection>
#include <QString>

// The desktop's session bus where one runs (its address in DBUS_SESSION_BUS_ADDRESS, or the user
// bus in XDG_RUNTIME_DIR); else a connection that is not connected. Asked for with neither, libdbus
// would start a bus of its own ("autolaunch") only to find no notification service on it.
QDBusConnection runningSessionBus();

// A passing notice on the desktop, through the notification service that desktops offer on the
// session bus (org.freedesktop.Notifications): no window of our own, nothing to dismiss.
class DesktopNotice
{
public:
    // Notices go over `bus`; the program uses the session bus, tests a bus of their own.
    explicit DesktopNotice(QDBusConnection bus = runningSessionBus());

    // Sends the notice without waiting for an answer. False, and nothing shown, where the bus or
    // the service is missing.
    bool show(const QString &summary, const QString &body) const;

private:
    QDBusConnection m_bus;
};
