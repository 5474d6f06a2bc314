#include "Zeltara/Dashboard/CardLabels.hpp"

#include <QLabel>

namespace zeltara::dashboard {

QLabel* secondary(const QString& text, TextStyle style, bool wrap) {
    return styledLabel(text, LabelStyle{style, SystemColor::secondaryText, 1, std::nullopt, wrap});
}

QLabel* oneLine(const QString& text, std::optional<SystemColor> color) {
    QLabel* label = styledLabel(text, TextStyle::body, color);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace zeltara::dashboard
