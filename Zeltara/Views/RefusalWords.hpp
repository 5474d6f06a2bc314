#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace zeltara::refusalWords {

// Paints, centred on the black of a picture view in either appearance, a warning sign and the
// words that stand in place of a picture it cannot show ("The picture in scan.png is damaged:
// …"), wrapped to `area` less a margin (a long file name breaks anywhere). Main thread only.
void paint(QPainter& painter, const QRectF& area, const QString& words);

}  // namespace zeltara::refusalWords
