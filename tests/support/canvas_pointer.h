#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

// Delivers one pointer event to `canvas` at (x, y) in its own pixels, as the window system would:
// presses and releases are of the left button; `held` is what stays pressed after the event.
inline void sendPointerEvent(QWidget &canvas, QEvent::Type type, int x, int y, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const QPointF local(x, y);
    QMouseEvent event(type, local, canvas.mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &event);
}
