#pragma once

#include "surface/drawing_surface.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <initializer_list>
#include <utility>

// What a canvas showing `background` shows after writing each text at its place in `font` (a
// canvas font, which DrawingSurface::setFont gives a pixel size), rendered by a fresh DrawingSurface. Comparing a
// canvas against it checks the words and their places whatever fonts the machine has, since both sides draw with the
// same font.
inline QImage withTextsWritten(const QImage &background, const QFont &font,
                               std::initializer_list<std::pair<QPoint, QString>> texts)
{
    DrawingSurface reference(background.size());
    reference.setBackgroundPicture(background);
    reference.clearRectangle(0, 0, background.width(), background.height());
    // At 72 dots per inch a point is a pixel, so the canvas's pixel size carries over as it is.
    reference.setDotsPerInch(72);
    reference.setFont(font.families(), font.pixelSize());
    for (const auto &[at, text] : texts)
        reference.writeTextAt(at.x(), at.y(), text);
    return reference.snapshot();
}
