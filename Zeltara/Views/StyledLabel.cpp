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

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace zeltara
