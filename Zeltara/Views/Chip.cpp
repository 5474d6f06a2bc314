#include "Zeltara/Views/Chip.hpp"

#include <QPainter>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/BadgeRules.hpp"

namespace zeltara {

Chip::Chip(const QString& text, QColor color, QWidget* parent) : QWidget(parent), text_(text), color_(color) {
    setFont(chipFont());
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Chip::sizeHint() const { return chipSize(text_, font()); }

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChip(p, rect(), text_, color_, font());
}

QFont chipFont() {
    QFont f = look::font(TextStyle::caption);
    f.setWeight(QFont::Medium);
    return f;
}

QSize chipSize(const QString& text, const QFont& font) {
    const QFontMetrics m(font);
    return {m.horizontalAdvance(text) + 14, m.height() + 4};
}

void paintChip(QPainter& painter, const QRect& rect, const QString& text, const QColor& color, const QFont& font) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

SystemColor StatusChip::color(zelt::IndexStatus status) {
    switch (statusTone(status)) {
        case StatusTone::green: return SystemColor::green;
        case StatusTone::blue: return SystemColor::blue;
        case StatusTone::orange: return SystemColor::orange;
        case StatusTone::red: return SystemColor::red;
        case StatusTone::secondary: return SystemColor::secondaryText;
    }
    return SystemColor::secondaryText;
}

QString StatusChip::text(zelt::IndexStatus status) {
    const std::string_view raw = zelt::toString(status);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

StatusChip::StatusChip(zelt::IndexStatus status, QWidget* parent)
    : Chip(text(status), look::color(color(status)), parent) {}

FlagBadge::FlagBadge(const std::optional<std::string>& flag, bool compact, QWidget* parent) : QWidget(parent) {
    QFont f = look::font(TextStyle::caption2);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto content = flagBadge(flag);
    if (!content) {
        hide();
        return;
    }
    glyph_ = QString::fromStdString(content->glyph);
    if (!compact) word_ = QString::fromStdString(content->word);
    setToolTip(QStringLiteral("Flagged ") + QString::fromStdString(*flag) + QStringLiteral(" in the document"));
    setAccessibleName(QStringLiteral("Flagged ") + QString::fromStdString(*flag));
    setContentsMargins(compact ? 4 : 5, 2, compact ? 4 : 5, 2);
}

QSize FlagBadge::sizeHint() const {
    if (!glyph_) return {0, 0};
    const QFontMetrics m(font());
    const QMargins margins = contentsMargins();
    const int text = word_.isEmpty() ? 0 : 2 + m.horizontalAdvance(word_);
    return {margins.left() + 8 + text + margins.right(), margins.top() + std::max(8, m.height()) + margins.bottom()};
}

void FlagBadge::paintEvent(QPaintEvent*) {
    if (!glyph_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor flagged = look::color(SeriesColor::flagged);
    p.setPen(Qt::NoPen);
    p.setBrush(look::color(SeriesColor::flagged, 0.14));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QMargins m = contentsMargins();
    QFont symbolFont = font();
    symbolFont.setPixelSize(9);
    symbolFont.setBold(true);
    p.setFont(symbolFont);
    p.setPen(flagged);
    p.drawText(QRect(m.left(), 0, 8, height()), Qt::AlignCenter, *glyph_);
    p.setFont(font());
    if (!word_.isEmpty()) {
        p.drawText(QRect(m.left() + 10, 0, width() - m.left() - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, word_);
    }
}

}  // namespace zeltara
