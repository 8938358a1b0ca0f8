#include "playback/sound_server_exit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <optional>

namespace {
// When the server's answers to the last stop have been handled; empty before any stop.
std::optional<QDeadlineTimer> settled;
} // namespace

void soundServerExit::noteOutputStopped()
{
    if (!settled)
        qAddPostRoutine(waitUntilSettled); // runs as the application object is destroyed
    settled = QDeadlineTimer(settleMs);
}

void soundServerExit::waitUntilSettled()
{
    if (settled && !settled->hasExpired())
        QThread::msleep(quint64(settled->remainingTime()));
}
