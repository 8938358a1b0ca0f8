/*
 * Records cut marks from the player's current position into the shared cut state and draws them on
 * the canvas. Marking the start stores its time and offset, disables its own button and enables
 * the end button. Marking the end also counts the frames between the two offsets and enables
 * saving. markWith draws the marker and the time label for either mark; eraseMarks wipes the
 * drawing, and forgetMarks also resets the state and disables all three buttons.
 */
#include "window/cut_marking.h"

#include "cutting/cut_offsets.h"
#include "layout/canvas_layout.h"
#include "playback/media_player.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/clock_text.h"
#include "timeline/timeline_ruler.h"

#include <QPushButton>

#include <array>

CutMarking::CutMarking(CutState &state, const MediaPlayer &player, const TimelineRuler &ruler, DrawingSurface &canvas,
                       Buttons buttons, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_player(player)
    , m_ruler(ruler)
    , m_canvas(canvas)
    , m_buttons(buttons)
{
    connect(m_buttons.start, &QPushButton::clicked, this, &CutMarking::markStart);
    connect(m_buttons.end, &QPushButton::clicked, this, &CutMarking::markEnd);
}

void CutMarking::markStart()
{
    m_state.cutStartMs = m_player.position();
    m_state.cutStartOffset = markWith(m_buttons.start, m_state.cutStartMs);
    m_buttons.start->setEnabled(false);
    m_buttons.end->setEnabled(true);
}

void CutMarking::markEnd()
{
    m_state.cutEndMs = m_player.position();
    m_state.cutEndOffset = markWith(m_buttons.end, m_state.cutEndMs);
    // Uses both stored offsets, so it relies on markStart having run first, which the end button
    // being enabled only by markStart keeps.
    m_state.framesMarked = framesBetween(m_player.frameMap(), m_state.cutStartOffset, m_state.cutEndOffset);
    m_buttons.end->setEnabled(false);
    m_buttons.save->setEnabled(true);
}

qint64 CutMarking::markWith(const QPushButton *pressed, qint64 positionMs)
{
    const QString label = clockTextFromMilliseconds(int(positionMs));
    // The marker stands at the ruler's first recorded step, which may still be 0 just after the
    // cursor left step 0; the offset follows the position itself.
    const int step = m_ruler.firstRecordedStep();
    const qint64 offset = cutOffsetAtMs(m_player.frameMap(), positionMs);

    drawCutMarker(layout::stepX(step), layout::markerApexY);
    // The buttons lie on the canvas, so their geometry is in canvas pixels.
    const QPoint labelAt = layout::markLabelAt(pressed->geometry());
    m_canvas.writeTextAt(labelAt.x(), labelAt.y(), label);
    return offset;
}

void CutMarking::drawCutMarker(int x, int y)
{
    // Three x, y pairs: left base corner, apex, right base corner; x 50, y 100 gives (48, 110),
    // (50, 100), (52, 110).
    const std::array<int, 6> points = {x - 2, y + 10, x, y, x + 2, y + 10};
    m_canvas.setPenColour(colour::orange);
    m_canvas.setBrushColour(colour::red);
    m_canvas.drawPolygon(points, 3);
}

void CutMarking::eraseMarks()
{
    const QRect band = layout::markerBand;
    m_canvas.clearRectangle(band.left(), band.top(), band.width(), band.height());
}

void CutMarking::forgetMarks()
{
    eraseMarks();
    // A default-constructed state replaces both times, both offsets and the frame count at once.
    m_state = CutState();
    for (QPushButton *button : {m_buttons.start, m_buttons.end, m_buttons.save})
        button->setEnabled(false);
}
