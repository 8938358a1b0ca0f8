#pragma once

#include <QString>

// Times as the canvas shows them: minutes, a colon, two-digit seconds ("MM:SS"). Below 100
// minutes the minutes take exactly two digits; from 100 minutes on they take as many as they need
// ("123:45"), so long mixes and audiobooks never wrap. Fractions of a second are dropped.

// "0" put in front of `decimalText`, of which the last two characters are kept.
QString twoDigitField(const QString &decimalText);

// A negative position (the player has none) shows "00:00".
QString clockTextFromMilliseconds(int positionMs);

// A negative length shows "00:00".
QString clockTextFromSeconds(int lengthSeconds);
