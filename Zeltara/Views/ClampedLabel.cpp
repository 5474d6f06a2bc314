#include "Zeltara/Views/ClampedLabel.hpp"

#include <QEvent>

#include <algorithm>

#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/WrappedLines.hpp"

namespace zeltara {

ClampedLabel::ClampedLabel(QString text, int maxLines, QWidget* parent) : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the lines are broken here, so that the label is exactly as tall as they are
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(std::move(text));
}

void ClampedLabel::setFullText(QString text) {
    full_ = std::move(text);
    setToolTip(plainToolTip(full_));
    wrap();
}

void ClampedLabel::onClipped(std::function<void(bool)> handler) {
    onClipped_ = std::move(handler);
    if (onClipped_) onClipped_(clipped_);
}

QSize ClampedLabel::sizeHint() const {
    const qsizetype lines = text().isEmpty() ? 1 : text().count(QLatin1Char('\n')) + 1;
    const QMargins margins = contentsMargins();
    return {40, int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

QSize ClampedLabel::minimumSizeHint() const { return sizeHint(); }

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    wrap();
}

void ClampedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) wrap();
}

void ClampedLabel::wrap() {
    // Before the first layout the label has no width of its own yet: a wide guess keeps the
    // first size hint from being one word per line.
    const int wrapWidth = width() > 1 ? std::max(1, contentsRect().width()) : 600;
    const QStringList lines = wrappedLines(full_, font(), wrapWidth, maxLines_);
    const bool clipped = wrappedLines(full_, font(), wrapWidth, maxLines_ + 1).size() > maxLines_;
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
    if (clipped != clipped_) {
        clipped_ = clipped;
        if (onClipped_) onClipped_(clipped_);
    }
}

}  // namespace zeltara
