/*
 * Keeps the full text apart from the shown one and cuts it again whenever the text, ellipsis mode,
 * style or width changes. The tooltip follows the full text.
 */
#include "Zeltara/Views/ElidedLabel.hpp"

#include <algorithm>

#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // text read from files or mail is never markup
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(std::move(text));
}

ElidedLabel::ElidedLabel(QString text, TextStyle style, SystemColor color, QWidget* parent)
    : ElidedLabel(std::move(text), parent) {
    setFont(look::font(style));
    look::setTextColor(*this, color);
    // The delegated constructor measured the text in the default font, so it is cut again in this
    // one.
    elide();
}

void ElidedLabel::setFullText(QString text) {
    full_ = std::move(text);
    setToolTip(plainToolTip(full_));
    elide();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    mode_ = mode;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {20, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// Cuts from full_, not from the shown text, so a label that grows again regains its words.
void ElidedLabel::elide() { setText(fontMetrics().elidedText(full_, mode_, std::max(0, width()))); }

}  // namespace zeltara
