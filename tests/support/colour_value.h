#pragma once

#include "surface/colour.h"

#include <QColor>

namespace colour {

// The program's integer for a QColor: the way back from toQColor, which only tests need.
inline int fromQColor(const QColor &value) { return fromRgb(value.red(), value.green(), value.blue()); }

} // namespace colour
