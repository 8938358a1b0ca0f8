/*
 * Tests CutMarking, which handles the start and end buttons of the cutting window. A mark reads
 * the player's position and stores, in the shared CutState, one more than the byte offset of the
 * MPEG frame holding that time. The end mark also counts the frames between the marks. Each mark
 * draws an orange-edged red triangle under the first step of the ruler's list and writes the time
 * fifty pixels right of the pressed button. The fixture builds a 310 × 354 window with the three
 * buttons, a drawing surface, a ruler and a player.
 */
#include "mpeg/frame_map.h"
#include "playback/media_player.h"
#include "support/player_loading.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/rendered_text.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/cut_marking.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QRgb orange = colour::toQColor(colour::orange).rgb();
const QRgb red = colour::toQColor(colour::red).rgb();

// The canvas with the three cutting buttons where the window has them, the start button enabled
// as after a load, a ruler and a player.
class MarkingTheCut : public testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(310, 354);
        // The buttons sit at x=23, 64 pixels wide, with tops at 232, 280 and 320; only start is
        // enabled, as after a load.
        m_start = makeButton(232);
        m_end = makeButton(280);
        m_save = makeButton(320);
        m_start->setEnabled(true);
        m_marking = std::make_unique<CutMarking>(m_state, m_player, m_ruler, m_canvas,
                                                 CutMarking::Buttons{m_start, m_end, m_save});
        m_window.show();
        // Setup stops here if the window never becomes exposed, before any test clicks its
        // buttons.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QPushButton *makeButton(int top)
    {
        // The window is the parent, so Qt deletes each button along with it.
        auto *button = new QPushButton(&m_window);
        button->setGeometry(23, top, 64, 24);
        button->setEnabled(false);
        return button;
    }

    // Opens a fixture and holds playback paused at `positionMs`.
    void standPausedAt(qint64 positionMs)
    {
        ASSERT_TRUE(m_player.play(int(positionMs)));
        ASSERT_TRUE(m_player.togglePause());
    }

    // The leftmost and topmost pixels of `area` that differ from `before`.
    static QPoint firstChangedPixel(const QImage &before, const QImage &after, const QRect &area)
    {
        // Starting one past the bottom-right corner means an unchanged area yields a point outside
        // it, which fails the callers' upper bounds.
        QPoint first(area.right() + 1, area.bottom() + 1);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    // x and y are minimised separately, so the result is the leftmost changed
                    // column and the topmost changed row, not always a single changed pixel.
                    first.setX(std::min(first.x(), x));
                    first.setY(std::min(first.y(), y));
                }
        return first;
    }

    QWidget m_window;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_save = nullptr;
    DrawingSurface m_canvas;
    TimelineRuler m_ruler;
    MediaPlayer m_player;
    CutState m_state;
    // Declared last, so it is destroyed before the window, surface, ruler, player and state it was
    // given.
    std::unique_ptr<CutMarking> m_marking;
};

struct MarkerCase
{
    int step;
    int apexX;
};

class CutMarker : public MarkingTheCut, public testing::WithParamInterface<MarkerCase>
{};

TEST_P(CutMarker, IsAnOrangeOutlinedRedTriangleUnderTheStep)
{
    // The apex x is 3·step + 5: 5, 80 and 305. The triangle has its apex at row 198 and a five
    // pixel base at row 208, two pixels each side.
    const int x = GetParam().apexX;
    // Pen and brush start in other colours, so the checks show that the marker sets orange and red
    // itself and leaves them set.
    m_canvas.setPenColour(colour::black);
    m_canvas.setBrushColour(colour::white);
    // Row 190 lies above the triangle, so it gives the column's colour before drawing.
    const QRgb background = m_canvas.pixel(x, 190);

    m_marking->drawCutMarker(3 * GetParam().step + 5, 198);

    EXPECT_EQ(m_canvas.pixel(x, 198), orange) << "apex";
    EXPECT_EQ(m_canvas.pixel(x - 2, 208), orange) << "left base corner";
    EXPECT_EQ(m_canvas.pixel(x + 2, 208), orange) << "right base corner";
    EXPECT_EQ(m_canvas.pixel(x, 205), red) << "inside";
    EXPECT_EQ(m_canvas.pixel(x, 197), background) << "above the apex";
    EXPECT_EQ(m_canvas.pixel(x - 3, 208), background) << "left of the base";
    EXPECT_EQ(m_canvas.pixel(x + 3, 208), background) << "right of the base";
    EXPECT_EQ(m_canvas.pixel(x, 209), background) << "below the base";
    EXPECT_EQ(m_canvas.penColour(), colour::orange);
    EXPECT_EQ(m_canvas.brushColour(), colour::red);
}

INSTANTIATE_TEST_SUITE_P(Steps, CutMarker, testing::Values(MarkerCase{0, 5}, MarkerCase{25, 80}, MarkerCase{100, 305}));

TEST_F(MarkingTheCut, ButtonsAreEnabledInTurnByClicks)
{
    QTest::mouseClick(m_start, Qt::LeftButton);
    EXPECT_FALSE(m_start->isEnabled());
    EXPECT_TRUE(m_end->isEnabled());
    EXPECT_FALSE(m_save->isEnabled());

    QTest::mouseClick(m_end, Qt::LeftButton);
    EXPECT_FALSE(m_start->isEnabled());
    EXPECT_FALSE(m_end->isEnabled());
    EXPECT_TRUE(m_save->isEnabled());
}

TEST_F(MarkingTheCut, WithoutAFileBothOffsetsAreZero)
{
    // Non-zero values are put in the state first. The checks then show that marks made with no
    // file loaded reset the offsets and frame count to 0 and take both times from the player.
    m_state = {77, 99, 5, 1000, 2000};
    m_marking->markStart();
    m_marking->markEnd();
    EXPECT_EQ(m_state.cutStartOffset, 0);
    EXPECT_EQ(m_state.cutEndOffset, 0);
    EXPECT_EQ(m_state.framesMarked, 0);
    EXPECT_EQ(m_state.cutStartMs, m_player.position());
    EXPECT_EQ(m_state.cutEndMs, m_player.position());
}

TEST_F(MarkingTheCut, OffsetsComeFromTheFramesHoldingTheMarkedTimes)
{
    const QString source = fixturePath("vbr.mp3");
    ASSERT_TRUE(openAndWait(m_player, source));

    standPausedAt(1500);
    const qint64 startMs = m_player.position();
    m_marking->markStart();
    standPausedAt(4000);
    const qint64 endMs = m_player.position();
    m_marking->markEnd();

    // Each stored offset is one more than frameOffsetAtMs gives for the frame holding the time;
    // framesWalked undoes this by starting at offset − 1.
    EXPECT_EQ(m_state.cutStartOffset, *frameOffsetAtMs(m_player, startMs) + 1);
    EXPECT_EQ(m_state.cutEndOffset, *frameOffsetAtMs(m_player, endMs) + 1);
    EXPECT_GT(m_state.cutEndOffset, m_state.cutStartOffset);
    EXPECT_EQ(m_state.cutStartMs, startMs);
    EXPECT_EQ(m_state.cutEndMs, endMs);
}

// Counted by walking the frame headers in the file's bytes from the cut's first byte to its end.
qint64 framesWalked(const QByteArray &file, qint64 startOffset, qint64 endOffset)
{
    qint64 frames = 0;
    // Walks from the start frame up to, but not including, the end frame, each step jumping by the
    // length its 4-byte header declares. A header that does not parse gives −1, which matches no
    // count.
    for (qint64 index = startOffset - 1; index < endOffset - 1; ++frames) {
        std::array<std::uint8_t, 4> header{};
        for (size_t i = 0; i < header.size(); ++i)
            header[i] = std::uint8_t(file.at(index + qsizetype(i)));
        const std::optional<int> frameBytes = mpegFrameBytes(header);
        if (!frameBytes)
            return -1;
        index += *frameBytes;
    }
    return frames;
}

TEST_F(MarkingTheCut, TheEndMarkCountsTheFramesOfTheCut)
{
    const QString source = fixturePath("vbr.mp3");
    ASSERT_TRUE(openAndWait(m_player, source));
    const QByteArray bytes = fileContents(source);

    // Both marks at one paused position: one frame holds both, the cut holds none.
    standPausedAt(1500);
    m_marking->markStart();
    m_marking->markEnd();
    // Both offsets name the same frame, and framesMarked holds the value 0, not an empty one.
    EXPECT_EQ(m_state.cutEndOffset, m_state.cutStartOffset);
    EXPECT_EQ(m_state.framesMarked, 0);

    // Short ranges of 30 and 60 ms and a long one of 3.6 s must each agree with the count found in
    // the bytes.
    for (const auto &[startMs, endMs] : {std::pair{1500, 1530}, std::pair{1500, 1560}, std::pair{400, 4000}}) {
        standPausedAt(startMs);
        m_marking->markStart();
        standPausedAt(endMs);
        m_marking->markEnd();
        // The count must hold a value before it can be compared.
        ASSERT_TRUE(m_state.framesMarked) << startMs << ".." << endMs;
        EXPECT_EQ(*m_state.framesMarked, framesWalked(bytes, m_state.cutStartOffset, m_state.cutEndOffset))
            << startMs << ".." << endMs;
    }
}

TEST_F(MarkingTheCut, MarkerFollowsElementOneOfTheRulersList)
{
    m_ruler.drawRuler(m_canvas);
    m_ruler.moveCursor(m_canvas, 30, colour::green);
    m_marking->markStart();
    // The cursor at step 30 makes the list {30}, so the marker's apex is at 3·30 + 5 = 95.
    EXPECT_EQ(m_canvas.pixel(95, 198), orange);

    // Just after the cursor leaves step 0 the list still begins with 0: the marker goes there.
    TimelineRuler fresh;
    fresh.moveCursor(m_canvas, 0, colour::green);
    fresh.moveCursor(m_canvas, 4, colour::green);
    ASSERT_EQ(fresh.positionList().front(), 0);
    CutMarking marking(m_state, m_player, fresh, m_canvas, {m_start, m_end, m_save});
    marking.markEnd();
    // Step 0 is x=5. x=17 is step 4, where the cursor stands, and it must not get the marker.
    EXPECT_EQ(m_canvas.pixel(5, 198), orange);
    EXPECT_NE(m_canvas.pixel(17, 198), orange);
}

TEST_F(MarkingTheCut, EmptyRulerListMarksStepZero)
{
    m_marking->markStart();
    // A fresh ruler has an empty list, so the marker goes to x=5, step 0.
    EXPECT_EQ(m_canvas.pixel(5, 198), orange);
}

TEST_F(MarkingTheCut, TimeLabelStandsFiftyPixelsRightOfThePressedButton)
{
    struct LabelCase
    {
        void (CutMarking::*mark)();
        QPoint expected;
    };
    // 137 is the buttons' left edge 23 plus their width 64 plus 50; each y is two pixels below the
    // button tops 232 and 280.
    for (const LabelCase &c :
         {LabelCase{&CutMarking::markStart, {137, 234}}, LabelCase{&CutMarking::markEnd, {137, 282}}}) {
        const QImage before = m_canvas.snapshot();
        (m_marking.get()->*c.mark)();
        // The label's band only: the marker lies above it.
        const QRect band(90, c.expected.y() - 10, 150, 30);
        const QPoint first = firstChangedPixel(before, m_canvas.image(), band);
        // Allowing 3 pixels to the right and 8 below leaves room for the glyphs' own bearing
        // inside the text box.
        EXPECT_GE(first.x(), c.expected.x());
        EXPECT_LE(first.x(), c.expected.x() + 3);
        EXPECT_GE(first.y(), c.expected.y());
        EXPECT_LE(first.y(), c.expected.y() + 8);
    }
}

TEST_F(MarkingTheCut, EachMarkWritesTheMarkedTimeBesideItsButton)
{
    ASSERT_TRUE(openAndWait(m_player, fixturePath("long205.mp3")));
    // A fixed font and size let the canvas match the expected picture, which is drawn with the
    // same font.
    m_canvas.setFont({QStringLiteral("WenQuanYi Micro Hei")}, 10);
    const QImage before = m_canvas.snapshot();
    // 65500 ms shows as 01:05 and 125300 ms as 02:05, since the clock drops the part of a second.
    standPausedAt(65500);
    m_marking->markStart();
    standPausedAt(125300);
    m_marking->markEnd();

    const QImage expected = withTextsWritten(
        before, m_canvas.font(), {{{137, 234}, QStringLiteral("01:05")}, {{137, 282}, QStringLiteral("02:05")}});
    // Right of the buttons and below the markers.
    const QRect labels(90, 220, 220, 90);
    EXPECT_EQ(m_canvas.image().copy(labels), expected.copy(labels));
}

} // namespace
