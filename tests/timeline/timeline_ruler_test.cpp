/*
 * Tests how the timeline ruler draws its scale and moves its cursor on a drawing surface, where
 * step n of 0..100 lies at x = 3n + 5. The fixture paints a gradient first and makes it the
 * background picture, so a cleared pixel differs from white and from each ruler colour. drawRuler
 * lays the base line and the marks. moveCursor paints the cursor at a step, restores the mark of
 * the step it left and keeps a short list of recorded positions, whose first element
 * firstRecordedStep reports. The tests trace that list and the pixels after each call, including a
 * step beyond 100 and a copied ruler.
 */
#include "timeline/timeline_ruler.h"

#include "surface/colour.h"
#include "surface/drawing_surface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// On the 310 × 354 canvas the ruler's middle is row 177.
constexpr int midRow = 177;

const QRgb blue = qRgb(0, 0, 255);
const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb black = qRgb(0, 0, 0);

// Step 0 is x=5, step 35 is 110, step 100 is 305 and step 101 is 308, still inside the 310 pixel
// width.
int stepX(int step) { return 3 * step + 5; }

// Setting the alpha byte lets pixels of the snapshot and of the surface compare equal whatever
// alpha each stores.
QRgb opaque(QRgb pixel) { return pixel | 0xFF000000; }

// A canvas whose background picture is a gradient, so that clearing shows something that is
// neither white nor any colour of the ruler.
class RulerCanvas : public ::testing::Test
{
protected:
    RulerCanvas()
    {
        const int colours[] = {colour::fromRgb(51, 139, 185), colour::fromRgb(82, 175, 216),
                               colour::fromRgb(165, 227, 247)};
        m_surface.drawGradientRectangle(0, 0, m_surface.width(), m_surface.height(),
                                        DrawingSurface::GradientMode::DiagonalFromBottomLeft, colours);
        // The one snapshot serves both as the picture the surface clears back to and as the
        // reference the helpers compare with.
        m_background = m_surface.snapshot();
        m_surface.setBackgroundPicture(m_background);
    }

    QRgb background(int x, int y) const { return opaque(m_background.pixel(x, y)); }
    QRgb at(int x, int y) const { return opaque(m_surface.pixel(x, y)); }

    // The rows of column x, within the ruler's reach, that have `colour`.
    std::vector<int> rowsOfColour(int x, QRgb colourValue) const
    {
        std::vector<int> rows;
        // Rows 147 to 207 cover the longest mark, 157 to 196, with room on both sides.
        for (int y = midRow - 30; y <= midRow + 30; ++y)
            if (at(x, y) == colourValue)
                rows.push_back(y);
        return rows;
    }

    // Column x shows `colourValue` on rows first..last and the background above and below.
    void expectMark(int x, QRgb colourValue, int first, int last) const
    {
        std::vector<int> expected;
        for (int y = first; y <= last; ++y)
            expected.push_back(y);
        EXPECT_EQ(rowsOfColour(x, colourValue), expected) << "column " << x;
        // Only the row just outside each end is checked against the background; rows further out
        // may hold anything, which expectOnlyMark checks instead.
        EXPECT_EQ(at(x, first - 1), background(x, first - 1)) << "column " << x << " above the mark";
        EXPECT_EQ(at(x, last + 1), background(x, last + 1)) << "column " << x << " below the mark";
    }

    // Column x shows `colourValue` from first to last and the background elsewhere in the reach.
    void expectOnlyMark(int x, QRgb colourValue, int first, int last) const
    {
        for (int y = midRow - 30; y <= midRow + 30; ++y) {
            const QRgb expected = y >= first && y <= last ? colourValue : background(x, y);
            // A failed assertion returns from this helper at the first wrong row, so a bad column
            // reports one failure, not sixty.
            ASSERT_EQ(at(x, y), expected) << "column " << x << ", row " << y;
        }
    }

    std::set<int> changedColumns(const QImage &before) const
    {
        std::set<int> columns;
        // Every pixel of the canvas is compared, so a change outside the ruler's reach still names
        // its column.
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (opaque(before.pixel(x, y)) != at(x, y))
                    columns.insert(x);
        return columns;
    }

    DrawingSurface m_surface;
    QImage m_background;
    TimelineRuler m_ruler;
};

TEST_F(RulerCanvas, DrawRulerPutsEveryMarkAtItsStep)
{
    m_ruler.drawRuler(m_surface);
    // The ends span 40 rows (157 to 196), each fifth step 20 rows (167 to 186) and the others 10
    // rows (172 to 181).
    for (int step = 0; step <= 100; ++step) {
        // The lower end point of every mark is left unpainted.
        if (step == 0 || step == 100)
            expectMark(stepX(step), blue, midRow - 20, midRow + 19);
        else if (step % 5 == 0)
            expectMark(stepX(step), red, midRow - 10, midRow + 9);
        else
            expectMark(stepX(step), black, midRow - 5, midRow + 4);
    }
    // drawRuler leaves the pen blue and zero wide; these checks pin that state down.
    EXPECT_EQ(m_surface.penColour(), colour::blue);
    EXPECT_EQ(m_surface.penWidth(), 0);
}

TEST_F(RulerCanvas, DrawRulerLaysATwoPixelBaseLineAcrossTheCanvas)
{
    m_ruler.drawRuler(m_surface);
    // Columns 0 and 309 lie outside the marks at 5 and 305, and 6, 7 and 154 fall between marks,
    // so only the base line can make them blue.
    for (const int x : {0, 6, 7, 154, 306, 309}) {
        const std::vector<int> rows = rowsOfColour(x, blue);
        ASSERT_EQ(rows.size(), 2u) << "column " << x;
        // Either pair of rows around row 177 is accepted, since a two pixel line may sit on either
        // side of the middle.
        EXPECT_TRUE(rows == (std::vector<int>{midRow - 1, midRow}) || rows == (std::vector<int>{midRow, midRow + 1}))
            << "column " << x;
    }
}

TEST_F(RulerCanvas, FreshRulerRecordsNoPositions)
{
    EXPECT_TRUE(m_ruler.positionList().empty());
    EXPECT_EQ(m_ruler.firstRecordedStep(), 0);
    EXPECT_EQ(m_ruler.cursorPercent(), 0);
}

// The list after each call of an ordinary run: open, PlayLoad, two ticks, Stop.
TEST_F(RulerCanvas, TypicalRunKeepsThePositionList)
{
    m_ruler.drawRuler(m_surface);
    // Leaving step 0 the first time appends the new step, giving {0, 4}. Each later move replaces
    // the list with the new step alone, and a move back to 0 gives {0} again.
    const struct
    {
        int step;
        int colourValue;
        std::vector<int> list;
    } run[] = {
        {0, colour::blue, {0}},  {0, colour::green, {0}}, {4, colour::green, {0, 4}},
        {9, colour::green, {9}}, {0, colour::green, {0}},
    };
    for (const auto &call : run) {
        m_ruler.moveCursor(m_surface, call.step, call.colourValue);
        EXPECT_EQ(m_ruler.cursorPercent(), call.step);
        EXPECT_EQ(m_ruler.positionList(), call.list) << "after step " << call.step;
        EXPECT_EQ(m_ruler.firstRecordedStep(), call.list.front());
    }
    // Step 0 now carries the green cursor at full height, while steps 9 and 4, left earlier, are
    // back to their short black marks.
    expectOnlyMark(stepX(0), green, midRow - 20, midRow + 19);
    expectOnlyMark(stepX(9), black, midRow - 5, midRow + 4);
    expectOnlyMark(stepX(4), black, midRow - 5, midRow + 4);
}

TEST_F(RulerCanvas, CursorLeavesStepZeroAndMovesOn)
{
    m_ruler.drawRuler(m_surface);

    QImage before = m_surface.snapshot();
    m_ruler.moveCursor(m_surface, 0, colour::blue);
    // A blue cursor at step 0 covers the same 40 rows as the blue end mark, so no pixel changes.
    EXPECT_EQ(changedColumns(before), std::set<int>{}) << "the blue cursor lies over the blue end line";
    expectMark(stepX(0), blue, 157, 196);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{0});

    before = m_surface.snapshot();
    m_ruler.moveCursor(m_surface, 7, colour::green);
    // Leaving step 0 redraws nothing there; only column 26, the new cursor, changes, and the blue
    // at step 0 stays as the end mark.
    EXPECT_EQ(changedColumns(before), std::set<int>{stepX(7)}) << "nothing is cleared when leaving step 0";
    EXPECT_EQ(stepX(7), 26);
    expectMark(26, green, 157, 196);
    expectMark(stepX(0), blue, 157, 196);
    EXPECT_EQ(m_ruler.positionList(), (std::vector<int>{0, 7}));

    before = m_surface.snapshot();
    m_ruler.moveCursor(m_surface, 8, colour::green);
    // Leaving step 7 restores its black mark at column 26, and the cursor appears at column 29,
    // step 8.
    EXPECT_EQ(changedColumns(before), (std::set<int>{26, 29}));
    expectOnlyMark(26, black, 172, 181);
    expectMark(29, green, 157, 196);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{8});
    EXPECT_EQ(m_ruler.cursorPercent(), 8);
}

TEST_F(RulerCanvas, LeavingAStepRedrawsItsOwnMark)
{
    m_ruler.drawRuler(m_surface);
    // Each kind of mark is covered: black at 1 and 99, red at 35 and 95, and blue at the end step
    // 100. A move to 50 must restore exactly that mark.
    const struct
    {
        int step;
        QRgb colourValue;
        int first;
        int last;
    } marks[] = {
        {1, black, 172, 181}, {35, red, 167, 186}, {95, red, 167, 186}, {99, black, 172, 181}, {100, blue, 157, 196},
    };
    for (const auto &mark : marks) {
        m_ruler.moveCursor(m_surface, mark.step, colour::green);
        m_ruler.moveCursor(m_surface, 50, colour::green);
        expectOnlyMark(stepX(mark.step), mark.colourValue, mark.first, mark.last);
        EXPECT_EQ(m_ruler.positionList(), std::vector<int>{50});
    }
    EXPECT_EQ(stepX(35), 110);
    EXPECT_EQ(stepX(100), 305);
}

TEST_F(RulerCanvas, MovingToTheSameStepAgain)
{
    m_ruler.drawRuler(m_surface);
    m_ruler.moveCursor(m_surface, 0, colour::blue);
    // A second move to the same step repaints the cursor in the new colour and keeps a single
    // entry in the list.
    m_ruler.moveCursor(m_surface, 0, colour::green);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{0});
    expectOnlyMark(stepX(0), green, 157, 196);

    m_ruler.moveCursor(m_surface, 12, colour::green);
    m_ruler.moveCursor(m_surface, 12, colour::blue);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{12});
    expectOnlyMark(stepX(12), blue, 157, 196);

    // On a fresh ruler a first move to 0 starts the list with it.
    TimelineRuler fresh;
    fresh.moveCursor(m_surface, 0, colour::green);
    EXPECT_EQ(fresh.positionList(), std::vector<int>{0});
}

TEST_F(RulerCanvas, FirstMoveOfAFreshRulerStartsTheList)
{
    m_ruler.drawRuler(m_surface);
    m_ruler.moveCursor(m_surface, 30, colour::green);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{30});
    // The blue at step 0 is the end mark from drawRuler. The first move to 30 neither clears it
    // nor records 0.
    expectMark(stepX(0), blue, 157, 196);
    expectMark(stepX(30), green, 157, 196);
}

TEST_F(RulerCanvas, AStepBeyondTheEndIsDrawnThenPulledBack)
{
    m_ruler.drawRuler(m_surface);
    m_ruler.moveCursor(m_surface, 50, colour::green);
    // Step 101 is drawn at x=308 and becomes the recorded position, and step 50 gets back its red
    // mark.
    m_ruler.moveCursor(m_surface, 101, colour::green);
    expectOnlyMark(stepX(50), red, 167, 186);
    EXPECT_EQ(stepX(101), 308);
    expectMark(308, green, 157, 196);
    EXPECT_EQ(m_ruler.cursorPercent(), 101);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{101});

    const QImage before = m_surface.snapshot();
    // With the cursor beyond 100, this call draws nothing, sets the cursor to 100 and leaves the
    // list as it was; the requested step 20 goes unused.
    m_ruler.moveCursor(m_surface, 20, colour::green);
    EXPECT_EQ(m_surface.image(), before) << "the guard draws nothing";
    EXPECT_EQ(m_ruler.cursorPercent(), 100);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{101});

    // The next move starts from 100: step 100's blue end mark is restored and the cursor goes to
    // 30, while the green at x=308 stays on the canvas.
    m_ruler.moveCursor(m_surface, 30, colour::green);
    expectOnlyMark(stepX(100), blue, 157, 196);
    expectMark(stepX(30), green, 157, 196);
    expectMark(308, green, 157, 196);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{30});
}

TEST_F(RulerCanvas, FirstRecordedStepLagsJustAfterTheCursorLeftStepZero)
{
    // Without drawRuler only the list is checked. firstRecordedStep stays 0 while the list is {0,
    // 4} and follows the cursor once the list is replaced.
    m_ruler.moveCursor(m_surface, 0, colour::blue);
    m_ruler.moveCursor(m_surface, 4, colour::green);
    EXPECT_EQ(m_ruler.positionList(), (std::vector<int>{0, 4}));
    EXPECT_EQ(m_ruler.firstRecordedStep(), 0);
    m_ruler.moveCursor(m_surface, 6, colour::green);
    EXPECT_EQ(m_ruler.firstRecordedStep(), 6);
}

TEST_F(RulerCanvas, ACopyIsIndependent)
{
    m_ruler.moveCursor(m_surface, 0, colour::blue);
    m_ruler.moveCursor(m_surface, 4, colour::green);
    // The copy takes the cursor and the list. Moves on either ruler afterwards leave the other one
    // unchanged.
    TimelineRuler copy(m_ruler);
    EXPECT_EQ(copy.cursorPercent(), 4);
    EXPECT_EQ(copy.positionList(), (std::vector<int>{0, 4}));
    m_ruler.moveCursor(m_surface, 9, colour::green);
    EXPECT_EQ(copy.cursorPercent(), 4);
    EXPECT_EQ(copy.positionList(), (std::vector<int>{0, 4}));
    copy.moveCursor(m_surface, 60, colour::green);
    EXPECT_EQ(m_ruler.positionList(), std::vector<int>{9});
}

} // namespace
