#pragma once

#include <QString>

#include <string_view>

class QToolButton;
class QWidget;

namespace zeltara {

// A borderless tool button of the DICOM viewer's bars: the symbol, its accessible name and a
// plain tooltip.
QToolButton* dicomToolButton(std::string_view symbol, const QString& name, const QString& tip, QWidget* parent);

}  // namespace zeltara
