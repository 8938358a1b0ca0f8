#pragma once

#include "layout/canvas_layout.h"

#include <QImage>

// A picture of the main window shows a path in its path box: the blue of the path's text on the
// box's white ground. A picture that could not be read shows none.
inline bool pathBoxShowsAPath(const QImage &window)
{
    const QRect inside = layout::pathBox.adjusted(2, 2, -2, -2);
    if (!window.rect().contains(inside))
        return false;
    int blue = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = window.pixel(x, y);
            blue += qBlue(pixel) > qRed(pixel) + 80;
        }
    return blue > 20;
}
