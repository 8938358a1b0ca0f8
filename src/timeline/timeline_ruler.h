#pragma once

#include <vector>

class DrawingSurface;

// The playback ruler of 100 steps and its cursor, drawn where the canvas layout puts it. The ruler keeps no copy of the
// picture: moving the cursor clears one column back to the canvas background and redraws the mark that belongs there.
class TimelineRuler
{
public:
    // The base line, a tick for every step and the two blue end lines. Leaves the pen blue,
    // width 0; moveCursor relies on that width.
    void drawRuler(DrawingSurface &canvas);

    // Repairs the column of the previous step and draws the cursor at `percent` in `colour`.
    // A stored step above 100 is only pulled back to 100, without drawing.
    void moveCursor(DrawingSurface &canvas, int percent, int colour);

    int cursorPercent() const { return m_cursorPercent; }
    const std::vector<int> &positionList() const { return m_positionList; }
    // Where play and the cut marks take the cursor's step from: the first recorded step, which is
    // the current one except just after the cursor left step 0, when it is still 0.
    int firstRecordedStep() const { return m_positionList.empty() ? 0 : m_positionList.front(); }

private:
    void drawMarkOfStep(DrawingSurface &canvas, int step) const;

    int m_cursorPercent = 0;
    // The steps at which a cursor has stood since the last column was erased.
    std::vector<int> m_positionList;
};
