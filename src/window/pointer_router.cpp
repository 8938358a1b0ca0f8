#include "window/pointer_router.h"

#include "layout/canvas_layout.h"
#include "playback/media_player.h"
#include "surface/drawing_surface.h"
#include "window/playback_control.h"
#include "window/transport_buttons.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

bool programCanMoveWindows(QStringView platformName) { return !platformName.startsWith(QLatin1String("wayland")); }

PointerRouter::PointerRouter(const Parts &parts)
    : m_parts(parts)
{
    setPlatform(QGuiApplication::platformName(), [this] {
        if (QWindow *handle = m_parts.window.windowHandle())
            handle->startSystemMove();
    });
}

void PointerRouter::setPlatform(QStringView platformName, SystemMove systemMove)
{
    m_programMovesWindow = programCanMoveWindows(platformName);
    m_systemMove = std::move(systemMove);
}

void PointerRouter::pointerMoved(int x, int y, bool leftHeld)
{
    // Whether the pointer is over the close box counts from this move on, before any drawing: drawing
    // a skin lets other handlers run, and a click handled in between must find the close box under
    // the pointer that made it.
    const bool wasOverClose = m_isOverClose;
    m_isOverClose = layout::closeHitBox.contains(x, y);
    m_parts.buttons.hoverStep(x, y);

    // Flags are read where they are used: drawing a skin lets other handlers run in between.
    if (m_isDragging) {
        if (wasOverClose || !leftHeld) {
            // A press in the close box never moves the window, and a pointer whose button is up
            // does not carry it: that drag's release went elsewhere (a dialog that opened
            // meanwhile took it).
            m_isDragging = false;
        } else if (m_programMovesWindow) {
            // Once the window has moved, the pressed canvas point is under the pointer again, so
            // each move shifts the window by exactly the pointer's travel since the last one.
            const QPoint topLeft = m_parts.window.pos();
            m_parts.window.move(topLeft.x() + (x - m_dragOrigin.x()), topLeft.y() + (y - m_dragOrigin.y()));
        }
    }

    drawClose(m_isOverClose ? CloseLook::Hover : CloseLook::Normal);
}

void PointerRouter::leftPressed(int x, int y)
{
    const quint64 releasesBefore = m_releaseCount;
    m_parts.playback.seekStep(x, y);
    // A seek tears the sound output down, which lets pending events run: when this press's own
    // release was handled meanwhile, the press is over and must not leave a drag behind it.
    if (m_releaseCount != releasesBefore)
        return;
    m_dragOrigin = QPoint(x, y);
    m_isDragging = true;
    // The window system takes the pointer for the whole drag and keeps the release, so a press
    // that a release must answer, on a painted button or the close box, is not handed over.
    if (!m_programMovesWindow && transportButtonAt(x, y) == TransportButton::None
        && !layout::closeHitBox.contains(x, y))
        m_systemMove();
    m_parts.buttons.pressedLookStep(x, y);
    if (m_isOverClose)
        drawClose(CloseLook::Pressed);
}

void PointerRouter::leftReleased(int x, int y)
{
    ++m_releaseCount;
    m_isDragging = false;
    const TransportButton button = m_parts.buttons.releaseStep(x, y);
    if (button != TransportButton::None && !m_parts.playback.runButtonAction(button))
        return; // the open dialog was cancelled
    // Decided by where the last move left the pointer, not by the release position.
    if (m_isOverClose) {
        drawClose(CloseLook::Hover);
        closeWindow();
    } else {
        drawClose(CloseLook::Normal);
    }
}

void PointerRouter::closeWindow()
{
    m_parts.player.close();
    // Takes effect once the running handler has returned.
    QMetaObject::invokeMethod(&m_parts.window, &QWidget::close, Qt::QueuedConnection);
}

void PointerRouter::drawClose(CloseLook look)
{
    const QRect image = layout::closeImage;
    drawCloseButton(m_parts.canvas, image.left(), image.top(), image.width(), image.height(), look);
}
