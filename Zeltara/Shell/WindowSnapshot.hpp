#pragma once

#include <QString>

class QWidget;

namespace zeltara {

// Writes a PNG of the widget as it is drawn now; returns false when the file cannot be written.
bool writeWindowSnapshot(QWidget& window, const QString& path);

}  // namespace zeltara
