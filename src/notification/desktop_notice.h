#pragma once

#include <QDBusConnection>
#include <QString>

// A passing notice on the desktop, through the notification service that desktops offer on the
// session bus (org.freedesktop.Notifications): no window of our own, nothing to dismiss.
class DesktopNotice
{
public:
    // Notices go over `bus`; the program uses the session bus, tests a bus of their own.
    explicit DesktopNotice(QDBusConnection bus = QDBusConnection::sessionBus());

    // Sends the notice without waiting for an answer. False, and nothing shown, where the bus or
    // the service is missing.
    bool show(const QString &summary, const QString &body) const;

private:
    QDBusConnection m_bus;
};
