#pragma once

#include "cutting/cut_state.h"

#include <QObject>

class DrawingSurface;
class MediaPlayer;
class QPushButton;
class TimelineRuler;

// Marks the start and the end of the cut while the file plays: stores the offsets, draws a marker
// under the ruler and the marked time beside the pressed button, and enables the buttons in turn.
// Clicks on the start and end buttons are connected here.
class CutMarking : public QObject
{
    Q_OBJECT

public:
    struct Buttons
    {
        QPushButton *start; // 按钮_起始位置
        QPushButton *end;   // 按钮_结束位置
        QPushButton *save;  // 按钮1
    };

    CutMarking(CutState &state, const MediaPlayer &player, const TimelineRuler &ruler, DrawingSurface &canvas,
               Buttons buttons, QObject *parent = nullptr);

    void markStart();
    void markEnd();
    // A triangle with its apex at (x, y) and its base at y + 10; pen 33023 and brush 255 stay
    // set on the canvas afterwards.
    void drawCutMarker(int x, int y);
    // Clears the band under the ruler, and with it every marker and marked time; the offsets stay.
    void eraseMarks();
    // For a file loaded in place of another: the marks, their offsets and the buttons go back to
    // what they are before a first load (the load then enables the start button).
    void forgetMarks();

private:
    // Draws the traces of a mark made with `pressed` at `positionMs` and gives the offset of
    // that time.
    qint64 markWith(const QPushButton *pressed, qint64 positionMs);

    CutState &m_state;
    const MediaPlayer &m_player;
    const TimelineRuler &m_ruler;
    DrawingSurface &m_canvas;
    Buttons m_buttons;
};
