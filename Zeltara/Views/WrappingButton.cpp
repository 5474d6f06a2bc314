/*
 * Draws a push button whose title may take several lines, and tells layouts how tall it must be
 * for a width. The measuring in textRect and the drawing in paintEvent share the same flags and
 * padding; if one changed alone, the title would no longer fit the height reported.
 */
#include "Zeltara/Views/WrappingButton.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace zeltara {
namespace {

constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;

}  // namespace

WrappingButton::WrappingButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag in the policy, layouts would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingButton::padding() const {
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return {margin + frame + 4, frame + 4};
}

QRect WrappingButton::textRect(int width) const {
    const QSize pad = padding();
    // With a padding of 11 on each side, a button 100 wide leaves 78 for the title. The rectangle
    // below is far taller than a title needs, so only the width limits it.
    const int room = std::max(1, width - 2 * pad.width());
    return fontMetrics().boundingRect(QRect(0, 0, room, 100000), flags, text());
}

QSize WrappingButton::sizeHint() const {
    const QSize pad = padding();
    const QSize line = fontMetrics().size(Qt::TextSingleLine, text());
    const QSize standard = QPushButton::sizeHint();
    return {std::max(standard.width(), line.width() + 2 * pad.width()), std::max(standard.height(), line.height() + 2 * pad.height())};
}

QSize WrappingButton::minimumSizeHint() const {
    int longest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        longest = std::max(longest, fontMetrics().horizontalAdvance(word));
    }
    const int width = longest + 2 * padding().width();
    return {width, heightForWidth(width)};
}

int WrappingButton::heightForWidth(int width) const {
    const int oneLine = QPushButton::sizeHint().height();
    // Never lower than an ordinary button, so a short title looks like its neighbours.
    return std::max(oneLine, textRect(width).height() + 2 * padding().height());
}

void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString title = option.text;
    // The style draws only the button's body, since it would put the title on one line; the title
    // follows below, wrapped.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QSize pad = padding();
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(pad.width(), pad.height(), -pad.width(), -pad.height()), flags, title);
}

}  // namespace zeltara
