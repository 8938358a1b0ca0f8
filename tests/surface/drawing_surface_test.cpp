/*
 * Checks the colour integers and the DrawingSurface: thin and wide lines, clipping, pen width
 * limits, the diagonal gradient's formula and its clipping, polygon outline and fill, clearing to
 * a tiled background, stretched images with a key colour, text, point-to-pixel sizes, snapshots
 * and the changed signal. Most cases start from a fresh surface, which is white, draw on it and
 * read pixels back through colourAt, so they compare colour integers rather than QRgb values.
 */
#include "support/colour_value.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <array>

namespace {

// Turns the surface's QRgb through QColor into the colour integer, so a pixel can be compared with
// the colour:: constants.
int colourAt(const DrawingSurface &surface, int x, int y) { return colour::fromQColor(QColor(surface.pixel(x, y))); }

// Encodes the picture as BMP bytes in memory, as loadImage takes a file's bytes. Converting to
// RGB888 first gives a 24-bit bitmap.
QByteArray bitmapFile(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "BMP").write(picture.convertToFormat(QImage::Format_RGB888));
    return bytes;
}

// Three colour stops that the gradient cases blend between, c1 to c3 in order.
const std::array<int, 3> skinColours{colour::fromRgb(51, 139, 185), colour::fromRgb(82, 175, 216),
                                     colour::fromRgb(165, 227, 247)};

} // namespace

// Red sits in the low byte: 65280 is 255 × 256 (green), 16711680 is 255 × 65536 (blue), and 33023
// is 255 + 128 × 256.
TEST(Colour, IntegersCarryRedGreenBlueFromTheLowByte)
{
    EXPECT_EQ(colour::toQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(colour::toQColor(65280), QColor(0, 255, 0));
    EXPECT_EQ(colour::toQColor(16711680), QColor(0, 0, 255));
    EXPECT_EQ(colour::toQColor(33023), QColor(255, 128, 0));
    EXPECT_EQ(colour::fromQColor(QColor(12, 34, 56)), 12 + 256 * 34 + 65536 * 56);
}

// A default surface is 310 × 354; both opposite corners are checked to be white.
TEST(DrawingSurface, StartsWhiteAtTheWindowSize)
{
    DrawingSurface surface;
    EXPECT_EQ(surface.width(), 310);
    EXPECT_EQ(surface.height(), 354);
    EXPECT_EQ(colourAt(surface, 0, 0), colour::white);
    EXPECT_EQ(colourAt(surface, 309, 353), colour::white);
}

// Straight thin lines paint exactly the pixels from their start up to, not including, their end,
// whichever way they run, and nothing beside them.
TEST(DrawingSurface, ThinLinesPaintFromTheirStartAndLeaveTheirEnd)
{
    struct Case
    {
        QPoint from, to;
    };
    // Each line is run both ways, vertically and horizontally. Pen widths 0 and 1 are both
    // expected to draw as thin lines.
    const Case lines[] = {{{10, 20}, {10, 30}}, {{10, 30}, {10, 20}}, {{40, 50}, {60, 50}}, {{60, 50}, {40, 50}}};
    for (const int width : {0, 1}) {
        for (const Case &line : lines) {
            SCOPED_TRACE(testing::Message() << "width " << width << " from " << line.from.x() << "," << line.from.y()
                                            << " to " << line.to.x() << "," << line.to.y());
            DrawingSurface surface({80, 80});
            surface.setPenWidth(width);
            surface.setPenColour(colour::red);
            surface.drawLine(line.from.x(), line.from.y(), line.to.x(), line.to.y());
            // One pixel's step along the line: from (10, 20) to (10, 30) the difference (0, 10)
            // divided by 10 gives (0, 1).
            const QPoint step = (line.to - line.from)
                / std::max(std::abs(line.to.x() - line.from.x()), std::abs(line.to.y() - line.from.y()));
            int painted = 0;
            // Counting every red pixel of the canvas catches any painted beside the line, not only
            // those on it.
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x)
                    painted += colourAt(surface, x, y) == colour::red;
            int expected = 0;
            // Walks from the start up to, not including, the end: 10 pixels for each case here.
            for (QPoint at = line.from; at != line.to; at += step, ++expected)
                EXPECT_EQ(colourAt(surface, at.x(), at.y()), colour::red) << at.x() << "," << at.y();
            EXPECT_EQ(painted, expected);
            EXPECT_EQ(colourAt(surface, line.to.x(), line.to.y()), colour::white);
        }
    }
}

// From (0, 0) to (10, 5) the line paints one pixel in each column 0 to 9, 10 in all, and leaves
// the end (10, 5) unpainted.
TEST(DrawingSurface, DiagonalThinLinesStepOnePixelPerColumn)
{
    DrawingSurface surface;
    surface.setPenColour(colour::red);
    surface.drawLine(0, 0, 10, 5);
    int painted = 0;
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y <= 5; ++y)
            painted += colourAt(surface, x, y) == colour::red;
    EXPECT_EQ(painted, 10);
    EXPECT_EQ(colourAt(surface, 0, 0), colour::red);
    EXPECT_EQ(colourAt(surface, 10, 5), colour::white);
}

// The line runs from 70 pixels off one side to 50 off the other of a 20-pixel canvas; both edge
// pixels must still be painted.
TEST(DrawingSurface, LinesOffTheCanvasAreClipped)
{
    DrawingSurface surface({20, 20});
    surface.setPenColour(colour::red);
    surface.drawLine(-50, 5, 70, 5);
    EXPECT_EQ(colourAt(surface, 0, 5), colour::red);
    EXPECT_EQ(colourAt(surface, 19, 5), colour::red);
}

// Scanning rows 170 to 184 at x = 100 counts exactly two rows painted by the width-2 pen, one of
// them row 177.
TEST(DrawingSurface, WidePenCoversTwoRows)
{
    DrawingSurface surface;
    surface.setPenWidth(2);
    surface.setPenColour(colour::blue);
    surface.drawLine(0, 177, 310, 177);
    int paintedRows = 0;
    for (int y = 170; y < 185; ++y)
        paintedRows += colourAt(surface, 100, y) == colour::blue;
    EXPECT_EQ(paintedRows, 2);
    EXPECT_EQ(colourAt(surface, 0, 177), colour::blue);
    EXPECT_EQ(colourAt(surface, 309, 177), colour::blue);
}

// Widths are held to the range 0 to 32767.
TEST(DrawingSurface, PenWidthIsClamped)
{
    DrawingSurface surface;
    surface.setPenWidth(-4);
    EXPECT_EQ(surface.penWidth(), 0);
    surface.setPenWidth(100000);
    EXPECT_EQ(surface.penWidth(), 32767);
}

TEST(DrawingSurface, DiagonalGradientFollowsItsFormula)
{
    DrawingSurface surface;
    surface.drawGradientRectangle(0, 0, 310, 354, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    // L = 2 × 310 / 2 = 310 and t = x + (353 − y); a blend truncates each channel.
    const auto blend = [](int from, int to, double f) { return from + int(f * (to - from)); };
    const double halfway = 155.0 / 310.0;
    const double nearlyC3 = 309.0 / 310.0;
    struct Sample
    {
        int x, y, expected;
    };
    // By the formula above, t runs over two bands of L = 310 each: c1 to c2, then c2 to c3. (0,
    // 43) has t = 310, exactly c2; (155, 353) has t = 155, half-way into the first band; (309, 43)
    // has t = 619, 309/310 of the way into the second. (309, 0) has t = 662, past 620, and still
    // expects c3.
    const Sample samples[] = {
        {0, 353, skinColours[0]},  // t = 0
        {0, 43, skinColours[1]},   // t = 310
        {309, 42, skinColours[2]}, // t = 620
        {309, 0, skinColours[2]},
        {155, 353, colour::fromRgb(blend(51, 82, halfway), blend(139, 175, halfway), blend(185, 216, halfway))},
        {309, 43, colour::fromRgb(blend(82, 165, nearlyC3), blend(175, 227, nearlyC3), blend(216, 247, nearlyC3))},
    };
    for (const auto &sample : samples)
        EXPECT_EQ(colourAt(surface, sample.x, sample.y), sample.expected) << sample.x << "," << sample.y;
}

TEST(DrawingSurface, GradientClippedByTheCanvasKeepsEachPixelOfTheWholeOne)
{
    // The same 30 × 25 gradient drawn whole at (5, 5) of a large canvas, and at (−5, 10) of a small
    // one that cuts off its left and bottom: each pixel of the small canvas inside the rectangle is
    // the whole one's pixel 10 to the right and 5 up; the rest is left as it was.
    DrawingSurface whole({60, 60});
    whole.drawGradientRectangle(5, 5, 30, 25, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    DrawingSurface clipped({20, 20});
    const QRgb untouched = clipped.pixel(0, 0);
    clipped.drawGradientRectangle(-5, 10, 30, 25, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The clipped rectangle covers all 20 columns (x −5 to 24) and rows 10 to 19. Its
            // pixel (x, y) lies at (x + 5, y − 10) within the rectangle, which the whole one drew
            // at (x + 10, y − 5). Rows above 10 must stay as they were.
            const QRgb expected = y >= 10 ? whole.pixel(x + 10, y - 5) : untouched;
            ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(DrawingSurface, GradientFarLargerThanTheCanvasIsWorkedOutOnlyWhereItShows)
{
    // A billion pixels square around a 20 × 20 canvas: L = 10⁹, and the canvas's pixel (x, y) has
    // t = x + 5 × 10⁸ + (10⁹ − 1 − (y + 5 × 10⁸)), all within the first band, blending c1 into c2.
    constexpr int side = 1'000'000'000;
    DrawingSurface surface({20, 20});
    surface.drawGradientRectangle(-side / 2, -side / 2, side, side,
                                  DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    const QColor from = colour::toQColor(skinColours[0]);
    const QColor to = colour::toQColor(skinColours[1]);
    for (const QPoint point : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)}) {
        const qint64 t = qint64(point.x()) + side / 2 + (side - 1 - (point.y() + side / 2));
        // Here L = side, so f = t / side. At (0, 19), t = 10⁹ − 20 and f is just under 1, so a
        // channel rising by 31 blends to 30, one short of c2.
        const double f = double(t) / side;
        const auto blend = [f](int a, int b) { return a + int(f * (b - a)); };
        EXPECT_EQ(surface.pixel(point.x(), point.y()),
                  qRgb(blend(from.red(), to.red()), blend(from.green(), to.green()), blend(from.blue(), to.blue())))
            << point.x() << "," << point.y();
    }
}

TEST(DrawingSurface, GradientTruncatesNegativeStepsTowardZero)
{
    // Falling channels: 200 → 100 half-way gives 200 + trunc(0.5 × −100) = 150; a third gives
    // 200 + trunc(−33.3) = 167, not 166.
    DrawingSurface surface({30, 10});
    // A 30 × 10 rectangle whose red falls from 200 to 100; the line comments give the expected
    // values.
    const std::array<int, 2> colours{colour::fromRgb(200, 0, 0), colour::fromRgb(100, 0, 0)};
    surface.drawGradientRectangle(0, 0, 30, 10, DrawingSurface::GradientMode::DiagonalFromBottomLeft,
                                  colours);                                     // L = 20
    EXPECT_EQ(QColor(surface.pixel(10, 9)).red(), 150);                         // t = 10
    EXPECT_EQ(QColor(surface.pixel(6, 7)).red(), 200 + int((8 / 20.0) * -100)); // t = 8
}

// A zero width, a zero height, a single colour stop and an unknown mode value 3 must each leave
// the surface white.
TEST(DrawingSurface, GradientDrawsNothingWhenItCannot)
{
    DrawingSurface surface;
    surface.drawGradientRectangle(0, 0, 0, 10, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    surface.drawGradientRectangle(0, 0, 10, 0, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    surface.drawGradientRectangle(0, 0, 10, 10, DrawingSurface::GradientMode::DiagonalFromBottomLeft,
                                  std::span(skinColours).first(1));
    surface.drawGradientRectangle(0, 0, 10, 10, DrawingSurface::GradientMode(3), skinColours);
    EXPECT_EQ(colourAt(surface, 0, 0), colour::white);
    EXPECT_EQ(colourAt(surface, 5, 5), colour::white);
}

TEST(DrawingSurface, PolygonIsOutlinedWithThePenAndFilledWithTheBrush)
{
    DrawingSurface surface;
    surface.setPenColour(colour::orange);
    surface.setBrushColour(colour::red);
    // Flat x, y pairs: (3, 208), (5, 198), (7, 208), with the point count passed beside them.
    const std::array<int, 6> triangle{3, 208, 5, 198, 7, 208};
    surface.drawPolygon(triangle, 3);
    EXPECT_EQ(colourAt(surface, 5, 198), colour::orange); // apex
    EXPECT_EQ(colourAt(surface, 3, 208), colour::orange); // every corner is outline
    EXPECT_EQ(colourAt(surface, 7, 208), colour::orange);
    EXPECT_EQ(colourAt(surface, 5, 208), colour::orange); // base line
    EXPECT_EQ(colourAt(surface, 5, 205), colour::red);    // inside
    EXPECT_EQ(colourAt(surface, 1, 205), colour::white);
    EXPECT_EQ(colourAt(surface, 9, 205), colour::white);
    EXPECT_EQ(colourAt(surface, 5, 196), colour::white);
}

TEST(DrawingSurface, PolygonFillUsesTheWindingRule)
{
    // A pentagram: the even-odd rule would leave its centre unfilled.
    DrawingSurface surface;
    // The centre (50, 50) lies where the star's edges wind twice around it.
    surface.setPenColour(colour::black);
    surface.setBrushColour(colour::green);
    const std::array<int, 10> star{50, 0, 79, 90, 2, 34, 98, 34, 21, 90};
    surface.drawPolygon(star, 5);
    EXPECT_EQ(colourAt(surface, 50, 50), colour::green);
}

TEST(DrawingSurface, PolygonNeedsTwoPoints)
{
    DrawingSurface surface;
    const std::array<int, 2> point{5, 5};
    // One point is fewer than the two a polygon needs, so nothing is drawn.
    surface.drawPolygon(point, 1);
    EXPECT_EQ(colourAt(surface, 5, 5), colour::white);
}

// The 10 × 10 green tile has a blue pixel at its own origin. Red covers the whole canvas first;
// clearing 15..24 in both directions brings back the tile aligned to the canvas origin, so (20,
// 20) is the tile's (0, 0). (14, 15) and (25, 25) are outside the cleared square and stay red.
TEST(DrawingSurface, ClearingRestoresTheBackgroundPictureTiledFromTheOrigin)
{
    DrawingSurface surface({40, 40});
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(Qt::green);
    tile.setPixel(0, 0, qRgb(0, 0, 255));
    surface.setBackgroundPicture(tile);
    surface.setPenColour(colour::red);
    for (int y = 0; y < 40; ++y)
        surface.drawLine(0, y, 40, y);
    surface.clearRectangle(15, 15, 10, 10);
    EXPECT_EQ(QColor(surface.pixel(20, 20)), QColor(Qt::blue)); // the tile starts again at 20
    EXPECT_EQ(QColor(surface.pixel(21, 20)), QColor(Qt::green));
    EXPECT_EQ(QColor(surface.pixel(15, 15)), QColor(Qt::green));
    EXPECT_EQ(QColor(surface.pixel(14, 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(surface.pixel(25, 25)), QColor(Qt::red));
}

TEST(DrawingSurface, ClearingWithoutPictureGivesWhite)
{
    DrawingSurface surface({20, 20});
    surface.drawGradientRectangle(0, 0, 20, 20, DrawingSurface::GradientMode::DiagonalFromBottomLeft, skinColours);
    // The 1 × 10 rectangle covers column 5, rows 5 to 14; the pixels just below and beside it keep
    // the gradient.
    surface.clearRectangle(5, 5, 1, 10);
    EXPECT_EQ(colourAt(surface, 5, 5), colour::white);
    EXPECT_EQ(colourAt(surface, 5, 14), colour::white);
    EXPECT_NE(colourAt(surface, 5, 15), colour::white);
    EXPECT_NE(colourAt(surface, 6, 5), colour::white);
}

TEST(DrawingSurface, ImagesLoadFromBitmapBytesAndDrawStretched)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(10, 20, 30));
    picture.setPixel(1, 0, qRgb(40, 50, 60));
    picture.setPixel(0, 1, qRgb(70, 80, 90));
    picture.setPixel(1, 1, qRgb(100, 110, 120));
    DrawingSurface surface;
    const int handle = surface.loadImage(bitmapFile(picture));
    ASSERT_NE(handle, 0);
    // At its own size the picture maps one to one, so (11, 11) is its pixel (1, 1). At 4 × 4 each
    // pixel covers a 2 × 2 block: (21, 21) is (0, 0), (22, 21) is (1, 0), (23, 23) is (1, 1), and
    // (24, 24) is outside.
    surface.drawImage(handle, 10, 10, 2, 2);
    EXPECT_EQ(surface.pixel(11, 11), qRgb(100, 110, 120));
    surface.drawImage(handle, 20, 20, 4, 4);
    EXPECT_EQ(surface.pixel(21, 21), qRgb(10, 20, 30));
    EXPECT_EQ(surface.pixel(22, 21), qRgb(40, 50, 60));
    EXPECT_EQ(surface.pixel(23, 23), qRgb(100, 110, 120));
    EXPECT_EQ(colourAt(surface, 24, 24), colour::white);
    surface.unloadImage(handle);
    EXPECT_EQ(surface.loadedImageCount(), 0);
    // A handle that has been unloaded draws nothing.
    surface.drawImage(handle, 40, 40, 2, 2);
    EXPECT_EQ(colourAt(surface, 40, 40), colour::white);
}

TEST(DrawingSurface, KeyColourLeavesTheCanvasUnderIt)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(254, 0, 0));
    DrawingSurface surface;
    surface.setPenColour(colour::green);
    surface.drawLine(0, 5, 20, 5);
    const int handle = surface.loadImage(bitmapFile(picture));
    // Only an exact match with the key colour is skipped: pure red leaves the green line below it,
    // while (254, 0, 0) is drawn. Without a key colour the red pixel is drawn.
    surface.drawImage(handle, 0, 5, 2, 1, colour::red);
    EXPECT_EQ(colourAt(surface, 0, 5), colour::green);
    EXPECT_EQ(surface.pixel(1, 5), qRgb(254, 0, 0));
    surface.drawImage(handle, 4, 5, 2, 1);
    EXPECT_EQ(colourAt(surface, 4, 5), colour::red);
}

TEST(DrawingSurface, BytesThatAreNoPictureGiveNoHandle)
{
    DrawingSurface surface;
    // Bytes that begin like a bitmap but are not one, and empty bytes, both give handle 0 and load
    // nothing.
    EXPECT_EQ(surface.loadImage(QByteArray("BM not really a bitmap")), 0);
    EXPECT_EQ(surface.loadImage(QByteArray()), 0);
    EXPECT_EQ(surface.loadedImageCount(), 0);
}

TEST(DrawingSurface, TextIsDrawnWithoutBackground)
{
    DrawingSurface surface({100, 40});
    surface.setPenColour(colour::green);
    for (int y = 0; y < 40; ++y)
        surface.drawLine(0, y, 100, y);
    surface.setFont({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")}, 10);
    // Text goes over a fully green canvas, so any pixel other than black or green shows a drawn
    // background or an antialiased edge.
    surface.writeTextAt(5, 5, QStringLiteral("Quenvox 停止"));
    int black = 0;
    int other = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int value = colourAt(surface, x, y);
            black += value == colour::black;
            other += value != colour::black && value != colour::green;
        }
    }
    EXPECT_GT(black, 20);
    EXPECT_EQ(other, 0); // no background box and no antialiased edge
    // Row 4 is just above the y of 5 given to writeTextAt, which is taken as the text's top.
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(colourAt(surface, x, 4), colour::green) << x; // nothing above the text's top
}

TEST(DrawingSurface, PointsBecomePixelsThroughTheScreenResolution)
{
    DrawingSurface surface;
    // 10 points are 10 × 96 / 72 = 13.3 pixels at 96 dpi, which gives 13; at 120 dpi 16.7 gives
    // 17, so the size is rounded to the nearest pixel rather than cut down.
    surface.setDotsPerInch(96);
    surface.setFont({QStringLiteral("微软雅黑")}, 10);
    EXPECT_EQ(surface.font().pixelSize(), 13);
    surface.setDotsPerInch(120);
    surface.setFont({QStringLiteral("微软雅黑")}, 10);
    EXPECT_EQ(surface.font().pixelSize(), 17);
}

TEST(DrawingSurface, SnapshotIsAnIndependentCopy)
{
    DrawingSurface surface;
    // Taken before drawing; the line drawn afterwards must not show in it.
    const QImage before = surface.snapshot();
    surface.setPenColour(colour::red);
    surface.drawLine(0, 0, 10, 0);
    EXPECT_EQ(QColor(before.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(colourAt(surface, 0, 0), colour::red);
}

TEST(DrawingSurface, ReportsWhatChanged)
{
    DrawingSurface surface;
    QRegion changed;
    // Each reported rectangle is added to one region, which must take in a point on the line but
    // not one far from it.
    QObject::connect(&surface, &DrawingSurface::changed, [&](const QRect &area) { changed += area; });
    surface.drawLine(100, 100, 100, 120);
    EXPECT_TRUE(changed.contains(QPoint(100, 110)));
    EXPECT_FALSE(changed.contains(QPoint(200, 200)));
}
