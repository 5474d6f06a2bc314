#pragma once

#include <QIcon>

namespace zeltara {

// A magnifying glass with a plus or a minus sign in its lens, for zooming in and out. The Breeze
// theme has none (its "zoom-in" and "zoom-out" are arrows in a frame, which read as resizing),
// so it is drawn, in the colour the current theme gives its plain magnifying glass; it follows
// a change of theme at the next paint. Main thread only.
QIcon signedMagnifierIcon(bool plus);

}  // namespace zeltara
