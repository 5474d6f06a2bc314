#include "Zeltara/Views/ClampedLabel.hpp"

#include <QEvent>

#include <algorithm>

#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/WrappedLines.hpp"

namespace zeltara {

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the lines are broken here, at the label's own width
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(QString text) {
    full_ = std::move(text);
    setToolTip(plainToolTip(full_));
    clamp();
}

QSize ClampedLabel::sizeHint() const {
    const qsizetype lines = std::max<qsizetype>(1, text().isEmpty() ? 1 : text().count(QLatin1Char('\n')) + 1);
    const QMargins margins = contentsMargins();
    return {20, int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

QSize ClampedLabel::minimumSizeHint() const { return sizeHint(); }

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    clamp();
}

void ClampedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) clamp();
}

void ClampedLabel::clamp() {
    const QString shown = wrappedLines(full_, font(), std::max(1, contentsRect().width()), maxLines_).join(QLatin1Char('\n'));
    if (shown == text()) return;
    setText(shown);
    updateGeometry();
}

}  // namespace zeltara
