/*
 * Wraps the shared label types with the colours and widths that suit a dashboard card.
 */
#include "Zeltara/Dashboard/CardLabels.hpp"

#include <QLabel>

#include "Zeltara/Views/ElidedLabel.hpp"

namespace zeltara::dashboard {

QLabel* secondary(const QString& text, TextStyle style, bool wrap) {
    return styledLabel(text, LabelStyle{style, SystemColor::secondaryText, 1, std::nullopt, wrap});
}

QLabel* oneLine(const QString& text, std::optional<SystemColor> color) {
    auto* label = new ElidedLabel(text, TextStyle::body, color.value_or(SystemColor::text));
    // Keeps at least 40 pixels for the text in a narrow row.
    label->setMinimumWidth(40);
    return label;
}

}  // namespace zeltara::dashboard
