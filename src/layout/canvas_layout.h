#pragma once

#include <QRect>
#include <QSize>

// Where everything stands on the window's canvas, in canvas pixels: the origin is the top-left
// corner of the canvas, which is also the window's. Every other file names these.
namespace layout {

inline constexpr QSize windowSize{310, 354};

// The title, written at start-up.
inline constexpr QPoint titleAt{5, 5};

// The ruler: 100 steps, step p at x = 3p + 5, its base line on the canvas's middle row (half
// the canvas height, kept real until it becomes a row).
inline constexpr int lastStep = 100;
constexpr int stepX(int step) { return 3 * step + 5; }
// The step whose column holds x or lies just left of it.
constexpr int stepAtX(int x) { return (x - 5) / 3; }
constexpr double rulerMiddle(int canvasHeight) { return canvasHeight / 2.0; }

// The cursor's line reaches 20 pixels above and below the middle; a press on the strip around
// it, all bounds inclusive, seeks there.
inline constexpr int cursorReach = 20;
inline constexpr QRect seekStrip{QPoint(stepX(0), int(rulerMiddle(windowSize.height())) - 10),
                                 QPoint(stepX(lastStep), int(rulerMiddle(windowSize.height())) + 10)};

// The band under the ruler that holds the cut markers and their times; Stop clears it.
inline constexpr int markerApexY = 198; // just below the cursor line, which ends at y = 197
inline constexpr QRect markerBand{2, markerApexY, windowSize.width() - 10, 208};

// The row of the time texts: the total at the left, the position clock at the right.
inline constexpr int timeTextTop = 135;
inline constexpr QPoint totalTimeAt{10, timeTextTop};
inline constexpr QRect positionClock{windowSize.width() - 50, timeTextTop, 50, 20};

// The three transport buttons' images; button i (1 to 3) stands at x = 16 + 96 (i − 1).
inline constexpr int transportTop = 100;
inline constexpr QSize transportSize{86, 30};
inline constexpr int transportSpacing = 10;
constexpr int transportLeft(int index) { return 16 + (index - 1) * (transportSize.width() + transportSpacing); }
constexpr QRect transportImage(int index) { return {QPoint(transportLeft(index), transportTop), transportSize}; }
// The hit boxes are one pixel larger than the images, since all four bounds are inclusive.
constexpr QRect transportHitBox(int index) { return transportImage(index).adjusted(0, 0, 1, 1); }
// Each label stands 28 pixels into its button, at y = 105.
inline constexpr QPoint transportLabelOffset{28, 5};

// The close button's image, in the top-right corner. Its hit box is one pixel wider than the
// image and reaches one pixel higher, so a press at y = 0 still counts; all bounds inclusive.
inline constexpr QRect closeImage{windowSize.width() - 40, 1, 38, 18};
inline constexpr QRect closeHitBox{QPoint(closeImage.left(), 0), QPoint(closeImage.right() + 1, closeImage.bottom())};

// The controls on the canvas.
inline constexpr QRect pathBox{19, 48, 272, 25};
inline constexpr QRect startButton{23, 232, 64, 24};
inline constexpr QRect endButton{23, 280, 64, 24};
inline constexpr QRect saveButton{23, 323, 64, 24};

// A mark's time is written 50 pixels right of its button, two pixels below its top.
constexpr QPoint markLabelAt(const QRect &button) { return {button.left() + button.width() + 50, button.top() + 2}; }

} // namespace layout
