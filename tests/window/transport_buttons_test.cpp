/*
 * Tests where the three transport buttons sit and how TransportButtons draws them on a
 * DrawingSurface. The fixture tells each button's look by comparing a few probe pixels at its top
 * left with the three decoded skin images. TransportButtons keeps an over-button flag: hoverStep
 * sets and clears it, redrawing only on a change. pressedLookStep and releaseStep draw the pressed
 * and hover looks at their point without touching the flag, and releaseStep returns the button
 * under that point.
 */
#include "window/transport_buttons.h"

#include "assets/skin_images.h"
#include "layout/canvas_layout.h"
#include "support/bitmaps.h"
#include "surface/drawing_surface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Forces full alpha so that pixels from the surface and from a decoded image compare by colour
// alone.
QRgb opaque(QRgb pixel) { return pixel | 0xFF000000; }

// Boxes include both edges: PlayLoad spans x 16 to 102 and y 100 to 130, so 103 and 111 fall in
// the gap before Pause starts at 112. A case expecting 0 is a point off every box.
TEST(TransportButtonAt, MatchesInclusiveBoxes)
{
    const struct
    {
        int x;
        int y;
        int button;
    } cases[] = {
        {16, 100, 1},  {102, 130, 1}, {59, 115, 1},  {103, 115, 0}, {16, 99, 0},    {16, 131, 0},
        {15, 115, 0},  {111, 115, 0}, {112, 100, 2}, {198, 130, 2}, {199, 115, 0},  {207, 115, 0},
        {208, 115, 3}, {294, 115, 3}, {294, 130, 3}, {295, 115, 0}, {-16, -100, 0}, {150, 177, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transportButtonAt(c.x, c.y), TransportButton(c.button)) << c.x << ", " << c.y;
}

// The left edge is 16 plus 96 per button after the first: 16, 112, 208.
TEST(TransportButtonLeft, StandsEveryNinetySixPixelsFromSixteen)
{
    EXPECT_EQ(layout::transportLeft(1), 16);
    EXPECT_EQ(layout::transportLeft(2), 112);
    EXPECT_EQ(layout::transportLeft(3), 208);
}

// Tells the looks apart by pixels left of the label, where the three images differ.
class ButtonCanvas : public ::testing::Test
{
protected:
    ButtonCanvas()
        : m_buttons(m_surface)
    {
        m_surface.setFont({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")}, 10);
    }

    // Offsets from a button's top left, all left of x 28 where the label begins.
    static constexpr QPoint probes[] = {{1, 0}, {5, 1}, {5, 2}};

    // Returns the first look whose every probe pixel matches, or nullopt when none does, as on a
    // surface where nothing was drawn.
    std::optional<ButtonLook> lookOf(int button) const
    {
        const int left = layout::transportLeft(button);
        const struct
        {
            ButtonLook look;
            QImage picture;
        } looks[] = {
            {ButtonLook::Normal, decodedBitmap(buttonNormalImage)},
            {ButtonLook::Hover, decodedBitmap(buttonHoverImage)},
            {ButtonLook::Pressed, decodedBitmap(buttonPressedImage)},
        };
        for (const auto &candidate : looks) {
            bool matches = true;
            for (const QPoint probe : probes)
                matches = matches
                    && opaque(m_surface.pixel(left + probe.x(), 100 + probe.y()))
                        == opaque(candidate.picture.pixel(probe));
            if (matches)
                return candidate.look;
        }
        return std::nullopt;
    }

    void expectLooks(std::optional<ButtonLook> first, std::optional<ButtonLook> second,
                     std::optional<ButtonLook> third) const
    {
        EXPECT_EQ(lookOf(1), first) << "PlayLoad";
        EXPECT_EQ(lookOf(2), second) << "Pause";
        EXPECT_EQ(lookOf(3), third) << "Stop";
    }

    DrawingSurface m_surface;
    TransportButtons m_buttons;
};

// At least one probe must differ across all three pairs of images, or lookOf could not tell two
// looks apart.
TEST_F(ButtonCanvas, ProbesTellTheThreeLooksApart)
{
    const QImage normal = decodedBitmap(buttonNormalImage);
    const QImage hover = decodedBitmap(buttonHoverImage);
    const QImage pressed = decodedBitmap(buttonPressedImage);
    int differing = 0;
    for (const QPoint probe : probes)
        differing += normal.pixel(probe) != hover.pixel(probe) && hover.pixel(probe) != pressed.pixel(probe)
            && normal.pixel(probe) != pressed.pixel(probe);
    EXPECT_GE(differing, 1);
    expectLooks(std::nullopt, std::nullopt, std::nullopt);
}

TEST_F(ButtonCanvas, DrawsTheImageAndWritesTheLabelOverIt)
{
    const QImage pressed = decodedBitmap(buttonPressedImage);
    for (int button = 1; button <= 3; ++button) {
        drawTransportButton(m_surface, TransportButton(button), ButtonLook::Pressed);
        const int left = layout::transportLeft(button);
        int labelPixels = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 86; ++x) {
                // The label area starts at x 28 and y 5; every pixel outside it must equal the
                // pressed image, and some inside must differ for the label to count as written.
                const bool underLabel = x >= 28 && y >= 5;
                const bool same = opaque(m_surface.pixel(left + x, 100 + y)) == opaque(pressed.pixel(x, y));
                if (!underLabel) {
                    ASSERT_TRUE(same) << "button " << button << " at " << x << ", " << y;
                }
                labelPixels += !same;
            }
        }
        EXPECT_GT(labelPixels, 0) << "button " << button << " has no label";
        // The pixel just left of each button stays white, so the drawing does not spill past its
        // left edge.
        EXPECT_EQ(opaque(m_surface.pixel(left - 1, 100)), qRgb(255, 255, 255));
    }
    EXPECT_EQ(m_surface.loadedImageCount(), 0);
}

TEST_F(ButtonCanvas, HoverLightsTheButtonEnteredFromOutside)
{
    m_buttons.drawAllNormal();
    expectLooks(ButtonLook::Normal, ButtonLook::Normal, ButtonLook::Normal);

    m_buttons.hoverStep(50, 115);
    EXPECT_TRUE(m_buttons.isOverButton());
    expectLooks(ButtonLook::Hover, ButtonLook::Normal, ButtonLook::Normal);

    // Straight onto Pause: the flag is already set, so nothing changes.
    const QImage before = m_surface.snapshot();
    // The flag is already set, so even a different button gets no redraw, and the snapshot shows
    // not one pixel changed.
    m_buttons.hoverStep(150, 115);
    EXPECT_EQ(m_surface.image(), before);
    expectLooks(ButtonLook::Hover, ButtonLook::Normal, ButtonLook::Normal);

    // Leaving every box clears the flag and puts all three back to the normal look.
    m_buttons.hoverStep(150, 60);
    EXPECT_FALSE(m_buttons.isOverButton());
    expectLooks(ButtonLook::Normal, ButtonLook::Normal, ButtonLook::Normal);

    // Entering Stop on its bottom edge, y 130, from outside lights it.
    m_buttons.hoverStep(250, 130);
    expectLooks(ButtonLook::Normal, ButtonLook::Normal, ButtonLook::Hover);
}

TEST_F(ButtonCanvas, MovesOutsideWithoutAHoveredButtonDrawNothing)
{
    m_buttons.drawAllNormal();
    const QImage before = m_surface.snapshot();
    // Each point lies in a gap or just below a box, so with the flag clear no step draws.
    for (const QPoint point : {QPoint(5, 5), QPoint(105, 115), QPoint(200, 131)})
        m_buttons.hoverStep(point.x(), point.y());
    EXPECT_EQ(m_surface.image(), before);
    EXPECT_FALSE(m_buttons.isOverButton());
}

TEST_F(ButtonCanvas, PressShowsThePressedLookAndReleaseTheHoverLook)
{
    m_buttons.drawAllNormal();
    m_buttons.hoverStep(150, 115);
    m_buttons.pressedLookStep(150, 115);
    expectLooks(ButtonLook::Normal, ButtonLook::Pressed, ButtonLook::Normal);
    EXPECT_TRUE(m_buttons.isOverButton());

    EXPECT_EQ(m_buttons.releaseStep(150, 115), TransportButton::Pause);
    expectLooks(ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Normal);
    EXPECT_TRUE(m_buttons.isOverButton());
}

TEST_F(ButtonCanvas, PressAndReleaseLeaveTheFlagAlone)
{
    m_buttons.drawAllNormal();
    // No hover came first, so the flag stays clear; the release then lights Stop while PlayLoad
    // keeps its pressed look.
    m_buttons.pressedLookStep(20, 120);
    EXPECT_FALSE(m_buttons.isOverButton());
    expectLooks(ButtonLook::Pressed, ButtonLook::Normal, ButtonLook::Normal);
    EXPECT_EQ(m_buttons.releaseStep(220, 120), TransportButton::Stop);
    EXPECT_FALSE(m_buttons.isOverButton());
    expectLooks(ButtonLook::Pressed, ButtonLook::Normal, ButtonLook::Hover);
}

TEST_F(ButtonCanvas, PressAndReleaseOffTheButtonsDrawNothing)
{
    m_buttons.drawAllNormal();
    const QImage before = m_surface.snapshot();
    // x 105 is in the gap after PlayLoad and y 131 is one below its box, so neither step draws.
    m_buttons.pressedLookStep(105, 115);
    EXPECT_EQ(m_buttons.releaseStep(16, 131), TransportButton::None);
    EXPECT_EQ(m_surface.image(), before);
}

} // namespace
