/*
 * Builds the window mask from a rounded-rectangle outline.
 */
#include "window/window_shape.h"

#include <QPainterPath>

QRegion roundedWindowRegion(QSize windowSize, int cornerSize)
{
    QPainterPath outline;
    // Radii are half the corner ellipse's width: cornerSize 20 gives 10.
    const double radius = cornerSize / 2.0;
    outline.addRoundedRect(QRectF(0, 0, windowSize.width() - 1, windowSize.height() - 1), radius, radius);
    return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
}
