#include "layout/canvas_layout.h"
#include "support/canvas_pointer.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/canvas_widget.h"
#include "window/main_window.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pixels that tell the close button's looks apart: the field colour of its top row.
QRgb closeFieldPixel(DrawingSurface &canvas) { return canvas.pixel(275, 1); }

class PointerRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A release on PlayLoad would open the dialog; answer it with a cancel.
        window.dialog().setRunner([](const FileDialogRequest &) { return std::optional<QString>(); });
        window.onMainWindowCreated();
        window.move(100, 200);
        QCoreApplication::processEvents();
        normalClose = closeFieldPixel(window.canvas());
    }

    void send(QEvent::Type type, int x, int y, Qt::MouseButtons held)
    {
        sendPointerEvent(window.canvasWidget(), type, x, y, held);
    }
    void press(int x, int y) { send(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void drag(int x, int y) { send(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void hover(int x, int y) { send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void release(int x, int y) { send(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }

    QRgb closeLookPixel() { return closeFieldPixel(window.canvas()); }

    TimelineRuler ruler;
    MainWindow window{ruler};
    QRgb normalClose = 0;
};

} // namespace

TEST(CloseBox, BoundsAreInclusiveAndOnePixelWiderThanTheImage)
{
    struct Case
    {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{308, 18, true}, {270, 0, true},  {289, 9, true},
                          {269, 5, false}, {309, 5, false}, {280, 19, false}};
    for (const auto &c : cases)
        EXPECT_EQ(layout::closeHitBox.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(PointerRouterTest, DragMovesTheWindowByThePointersTravel)
{
    press(50, 10);
    drag(53, 8);
    EXPECT_EQ(window.pos(), QPoint(103, 198));
    // The pressed point is under the pointer again, so the next event carries the next travel.
    drag(50 + 10, 10 + 5);
    EXPECT_EQ(window.pos(), QPoint(113, 203));
    release(60, 15);
    hover(70, 20);
    EXPECT_EQ(window.pos(), QPoint(113, 203));
}

TEST_F(PointerRouterTest, AMoveWithTheButtonUpEndsADragWhoseReleaseWentElsewhere)
{
    // A dialog that opens while the button is down takes its release; the canvas never sees it.
    press(50, 10);
    hover(53, 8);
    EXPECT_FALSE(window.pointerRouter().isDragging());
    EXPECT_EQ(window.pos(), QPoint(100, 200));
    hover(290, 10);
    drag(280, 12);
    EXPECT_EQ(window.pos(), QPoint(100, 200));
}

TEST_F(PointerRouterTest, PressInTheCloseBoxNeverMovesTheWindow)
{
    hover(290, 10);
    const QRgb hoverLook = closeLookPixel();
    EXPECT_NE(hoverLook, normalClose);
    press(290, 10);
    const QRgb pressedLook = closeLookPixel();
    EXPECT_NE(pressedLook, hoverLook);
    EXPECT_NE(pressedLook, normalClose);

    drag(200, 60); // out of the box: the first move ends the drag
    EXPECT_EQ(window.pos(), QPoint(100, 200));
    EXPECT_EQ(closeLookPixel(), normalClose);
    EXPECT_FALSE(window.pointerRouter().isDragging());

    drag(290, 10); // and back in, still held: hover look, not pressed
    EXPECT_EQ(window.pos(), QPoint(100, 200));
    EXPECT_EQ(closeLookPixel(), hoverLook);

    QSignalSpy closing(&window, &QObject::destroyed);
    release(290, 10);
    EXPECT_EQ(closeLookPixel(), hoverLook);
    EXPECT_TRUE(window.isVisible()); // the close takes effect once the handler has returned
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
}

TEST_F(PointerRouterTest, PressInTheCloseBoxThenReleaseOutsideKeepsTheWindowOpen)
{
    hover(290, 10);
    press(290, 10);
    drag(150, 60);
    EXPECT_EQ(closeLookPixel(), normalClose);
    release(150, 60);
    EXPECT_EQ(closeLookPixel(), normalClose);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(100, 200));
}

TEST_F(PointerRouterTest, ReleaseDecidesByTheLastMoveNotByItsOwnPosition)
{
    hover(150, 60);
    release(290, 10); // over the box, but no move said so
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closeLookPixel(), normalClose);
}

TEST_F(PointerRouterTest, EveryMoveOverTheCloseBoxRedrawsTheHoverLook)
{
    hover(290, 10);
    const QRgb hoverLook = closeLookPixel();
    window.canvas().clearRectangle(270, 1, 38, 18);
    hover(291, 11);
    EXPECT_EQ(closeLookPixel(), hoverLook);
}

TEST_F(PointerRouterTest, PressOnATransportButtonThenDragMovesTheWindow)
{
    // Pause: pressing it and moving drags the window; the release still acts on the button.
    press(150, 115);
    drag(155, 118);
    EXPECT_EQ(window.pos(), QPoint(105, 203));
    window.clock().start(1000);
    release(150, 115);
    EXPECT_FALSE(window.clock().isActive()); // Pause stops the clock
}

TEST_F(PointerRouterTest, WhatEverOrderThePointerEventsComeInNothingBreaks)
{
    const QPoint points[] = {{0, 0}, {309, 353}, {290, 10}, {150, 115}, {50, 177}, {-5, -5}, {400, 400}};
    for (const QPoint &a : points) {
        for (const QPoint &b : points) {
            release(a.x(), a.y());
            hover(b.x(), b.y());
            press(b.x(), b.y());
            press(a.x(), a.y());
            release(b.x(), b.y());
            drag(a.x(), a.y());
        }
    }
    hover(150, 60);
    release(150, 60);
    EXPECT_FALSE(window.pointerRouter().isDragging());
    EXPECT_FALSE(window.pointerRouter().isOverClose());
    EXPECT_EQ(closeLookPixel(), normalClose);
}

TEST(ProgramCanMoveWindows, AllButWaylandLetTheProgramPlaceItsWindow)
{
    struct Case
    {
        const char *platform;
        bool canMove;
    };
    const Case cases[] = {{"xcb", true},
                          {"offscreen", true},
                          {"minimal", true},
                          {"wayland", false},
                          {"wayland-egl", false},
                          {"wayland-brcm", false},
                          {"wayland-xcomposite-egl", false}};
    for (const auto &c : cases)
        EXPECT_EQ(programCanMoveWindows(QString::fromLatin1(c.platform)), c.canMove) << c.platform;
}

// Where the program cannot place its window, a press that starts a drag hands it to the window
// system; a press that a release must answer, on a painted button or the close box, does not.
TEST_F(PointerRouterTest, OnWaylandTheDragIsHandedToTheCompositorAtThePress)
{
    int systemMoves = 0;
    window.pointerRouter().setPlatform(u"wayland", [&] { ++systemMoves; });
    struct Case
    {
        QPoint pressAt;
        int handedOver;
    };
    const Case cases[] = {{{150, 60}, 1},  {{5, 177}, 1},  {{10, 340}, 1}, {{50, 115}, 0},
                          {{250, 115}, 0}, {{290, 10}, 0}, {{270, 0}, 0}};
    for (const auto &c : cases) {
        systemMoves = 0;
        hover(c.pressAt.x(), c.pressAt.y());
        press(c.pressAt.x(), c.pressAt.y());
        EXPECT_EQ(systemMoves, c.handedOver) << c.pressAt.x() << "," << c.pressAt.y();
        // The program's own arithmetic stays out of it.
        drag(c.pressAt.x() + 7, c.pressAt.y() + 3);
        EXPECT_EQ(window.pos(), QPoint(100, 200));
        hover(150, 60); // released away from every button and the close box
        release(150, 60);
    }
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PointerRouterTest, OnX11TheProgramMovesTheWindowItself)
{
    int systemMoves = 0;
    window.pointerRouter().setPlatform(u"xcb", [&] { ++systemMoves; });
    press(50, 10);
    drag(53, 8);
    EXPECT_EQ(window.pos(), QPoint(103, 198));
    release(53, 8);
    EXPECT_EQ(systemMoves, 0);
}
