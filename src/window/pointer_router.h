#pragma once

#include "assets/skin_drawing.h"

#include <QPoint>

class DrawingSurface;
class MediaPlayer;
class PlaybackControl;
class QWidget;
class TransportButtons;

// The canvas's three pointer events, handed on in a fixed order: the seek strip, the transport
// buttons and their actions, dragging the frameless window by any point, and the painted close box.
class PointerRouter
{
public:
    struct Parts
    {
        QWidget &window;
        DrawingSurface &canvas;
        TransportButtons &buttons;
        PlaybackControl &playback;
        MediaPlayer &player;
    };

    explicit PointerRouter(const Parts &parts) : m_parts(parts) {}

    void leftPressed(int x, int y);
    void pointerMoved(int x, int y);
    void leftReleased(int x, int y);

    bool isDragging() const { return m_isDragging; }
    bool isOverClose() const { return m_isOverClose; }

private:
    void drawClose(CloseLook look);

    Parts m_parts;
    QPoint m_dragOrigin;
    bool m_isDragging = false;
    bool m_isOverClose = false;
};
