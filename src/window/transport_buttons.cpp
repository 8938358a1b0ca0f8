/*
 * Hit-tests and paints the three transport buttons, using rectangles from the layout indexed by
 * each button's int value. hoverStep redraws only when the pointer crosses between a button and
 * empty canvas: entering draws that button hovered, and leaving repaints all three normal.
 * pressedLookStep and releaseStep repaint the button under the pointer as pressed or hovered, and
 * releaseStep returns that button so the caller can run its action.
 */
#include "window/transport_buttons.h"

#include "assets/skin_drawing.h"
#include "assets/skin_images.h"
#include "layout/canvas_layout.h"
#include "surface/drawing_surface.h"

#include <QString>

#include <array>

namespace {

// The order here is the hit-test order and the order drawAllNormal paints in.
constexpr std::array allButtons{TransportButton::PlayLoad, TransportButton::Pause, TransportButton::Stop};

QByteArrayView imageOfLook(ButtonLook look)
{
    switch (look) {
    case ButtonLook::Hover:
        return buttonHoverImage;
    case ButtonLook::Pressed:
        return buttonPressedImage;
    case ButtonLook::Normal:
        break;
    }
    return buttonNormalImage;
}

QString labelOfButton(TransportButton button)
{
    switch (button) {
    case TransportButton::PlayLoad:
        return QStringLiteral("播放载入");
    case TransportButton::Pause:
        return QStringLiteral("暂停");
    // Stop lands here; None never needs a label because drawTransportButton returns before asking
    // for one.
    default:
        return QStringLiteral("停止");
    }
}

} // namespace

TransportButton transportButtonAt(int x, int y)
{
    // The first hit box containing the point wins.
    for (const TransportButton button : allButtons) {
        if (layout::transportHitBox(int(button)).contains(x, y))
            return button;
    }
    return TransportButton::None;
}

void drawTransportButton(DrawingSurface &surface, TransportButton button, ButtonLook look)
{
    if (button == TransportButton::None)
        return;
    const QRect image = layout::transportImage(int(button));
    drawSkinImage(surface, image.left(), image.top(), image.width(), image.height(), imageOfLook(look));
    const QPoint label = image.topLeft() + layout::transportLabelOffset;
    surface.writeTextAt(label.x(), label.y(), labelOfButton(button));
}

void TransportButtons::hoverStep(int x, int y)
{
    const TransportButton button = transportButtonAt(x, y);
    // Only the crossings redraw, so moves within a button or over empty canvas paint nothing.
    if (button != TransportButton::None && !m_isOverButton) {
        m_isOverButton = true;
        drawTransportButton(m_surface, button, ButtonLook::Hover);
    } else if (button == TransportButton::None && m_isOverButton) {
        m_isOverButton = false;
        drawAllNormal();
    }
}

void TransportButtons::pressedLookStep(int x, int y)
{
    // A press off every button passes None, which draws nothing.
    drawTransportButton(m_surface, transportButtonAt(x, y), ButtonLook::Pressed);
}

TransportButton TransportButtons::releaseStep(int x, int y)
{
    const TransportButton button = transportButtonAt(x, y);
    // Released over a button, it goes back to its hover look, since the pointer is still over it;
    // None is returned for a release off every button.
    drawTransportButton(m_surface, button, ButtonLook::Hover);
    return button;
}

void TransportButtons::drawAllNormal()
{
    for (const TransportButton button : allButtons)
        drawTransportButton(m_surface, button, ButtonLook::Normal);
}
