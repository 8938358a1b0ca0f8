#pragma once

#include "assets/skin_drawing.h"

#include <QPoint>
#include <QStringView>

#include <functional>

class DrawingSurface;
class MediaPlayer;
class PlaybackControl;
class QWidget;
class TransportButtons;

// Whether windows on the platform Qt runs on (QGuiApplication::platformName()) can be placed by
// the program. A Wayland compositor alone places windows: there a drag is handed to it.
bool programCanMoveWindows(QStringView platformName);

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

    // Hands the drag that a press starts to the window system.
    using SystemMove = std::function<void()>;

    // Moves the window itself where the running platform lets it, else through the window system.
    explicit PointerRouter(const Parts &parts);

    void leftPressed(int x, int y);
    void pointerMoved(int x, int y, bool leftHeld);
    void leftReleased(int x, int y);

    // What a release over the close box ends with: the player closed, then the window, once the
    // running handler has returned.
    void closeWindow();

    bool isDragging() const { return m_isDragging; }
    bool isOverClose() const { return m_isOverClose; }

    // Seam for tests: another platform's way of moving windows.
    void setPlatform(QStringView platformName, SystemMove systemMove);

private:
    void drawClose(CloseLook look);

    Parts m_parts;
    bool m_programMovesWindow = true;
    SystemMove m_systemMove;
    QPoint m_dragOrigin;
    bool m_isDragging = false;
    quint64 m_releaseCount = 0;
    bool m_isOverClose = false;
};
