#pragma once

class DrawingSurface;

// The three playback buttons painted on the canvas, numbered as they stand from the left; where
// they stand is in the canvas layout.
enum class TransportButton { None = 0, PlayLoad = 1, Pause = 2, Stop = 3 };

enum class ButtonLook { Normal, Hover, Pressed };

// The button whose hit box holds (x, y), or None.
TransportButton transportButtonAt(int x, int y);

// The look's image, then the button's label in the canvas's current font.
void drawTransportButton(DrawingSurface &surface, TransportButton button, ButtonLook look);

// The looks the buttons take under the pointer. One flag serves all three buttons, so a
// pointer that slides from one button straight onto the next leaves the first one lit and the
// second one normal until it moves off every button.
class TransportButtons
{
public:
    explicit TransportButtons(DrawingSurface &surface)
        : m_surface(surface)
    {}

    // Pointer move: lights the button the pointer enters, or resets all three when it leaves.
    void hoverStep(int x, int y);
    // Left press: the pressed look of the button under the pointer.
    void pressedLookStep(int x, int y);
    // Left release: the hover look of the button under the pointer, which is returned so that
    // the caller runs that button's action.
    TransportButton releaseStep(int x, int y);
    void drawAllNormal();

    bool isOverButton() const { return m_isOverButton; }

private:
    DrawingSurface &m_surface;
    bool m_isOverButton = false;
};
