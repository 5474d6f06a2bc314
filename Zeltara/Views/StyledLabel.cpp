#include "Zeltara/Views/StyledLabel.hpp"

#include <QLabel>

namespace zeltara {

QLabel* styledLabel(const QString& text, TextStyle style, SystemColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(look::font(style));
    look::setTextColor(*label, color);
    return label;
}

}  // namespace zeltara
