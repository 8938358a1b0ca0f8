/*
 * Unpacks the low, middle and high bytes as red, green, blue.
 */
#include "surface/colour.h"

namespace colour {

QColor toQColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace colour
