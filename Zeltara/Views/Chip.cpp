/*
 * Draws the coloured capsules for statuses and flags, as widgets and as plain painting calls for
 * list rows. Chip measures and paints itself through chipSize and paintChip, so the two forms come
 * out alike; StatusChip only chooses the word and colour. FlagBadge and the compact painting call
 * share paintBadgeGlyph, and flagBadge decides for both whether a flag gets a badge at all.
 */
#include "Zeltara/Views/Chip.hpp"

#include <QPainter>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/BadgeRules.hpp"

namespace zeltara {

namespace {

QFont badgeFont() {
    QFont f = look::font(TextStyle::caption2);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The capsule and the glyph; the glyph's box starts `left` points in.
void paintBadgeGlyph(QPainter& p, const QRect& rect, int left, const QString& glyph, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    // The fill scales the colour's own alpha, so a half-transparent colour gives 0.07; paintChip
    // sets a fixed 0.15 instead.
    fill.setAlphaF(color.alphaF() * 0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    QFont symbolFont = badgeFont();
    symbolFont.setPixelSize(9);
    symbolFont.setBold(true);
    p.setFont(symbolFont);
    // This pen is still set on return, and FlagBadge::paintEvent draws its word with it.
    p.setPen(color);
    p.drawText(QRect(rect.left() + left, rect.top(), 8, rect.height()), Qt::AlignCenter, glyph);
}

}  // namespace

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
    // Adds 7 points at each side and 2 above and below: a text 40 wide and 13 high gives 54 by 17.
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
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

// text and color are static, so they can be called here before the Chip base exists.
StatusChip::StatusChip(zelt::IndexStatus status, QWidget* parent)
    : Chip(text(status), look::color(color(status)), parent) {}

StatusChip::StatusChip(const zelt::DocRow& row, QWidget* parent)
    : Chip(row.importedLog ? QStringLiteral("imported") : text(row.status),
           look::color(color(row.importedLog ? zelt::IndexStatus::processed : row.status)), parent) {}

FlagBadge::FlagBadge(const std::optional<std::string>& flag, bool compact, QWidget* parent) : QWidget(parent) {
    setFont(badgeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto content = flagBadge(flag);
    if (!content) {
        // glyph_ stays unset, which makes sizeHint return an empty size and paintEvent draw
        // nothing, even if the widget is shown later.
        hide();
        return;
    }
    glyph_ = QString::fromStdString(content->glyph);
    // An empty word_ is what marks the compact form for sizeHint and paintEvent.
    if (!compact) word_ = QString::fromStdString(content->word);
    setToolTip(QStringLiteral("Flagged ") + QString::fromStdString(*flag) + QStringLiteral(" in the document"));
    setAccessibleName(QStringLiteral("Flagged ") + QString::fromStdString(*flag));
    setContentsMargins(compact ? 4 : 5, 2, compact ? 4 : 5, 2);
}

QSize FlagBadge::sizeHint() const {
    if (!glyph_) return {0, 0};
    const QFontMetrics m(font());
    const QMargins margins = contentsMargins();
    // A word 20 wide in the full form gives a total width of 5 + 8 + 2 + 20 + 5 = 40 points.
    const int text = word_.isEmpty() ? 0 : 2 + m.horizontalAdvance(word_);
    return {margins.left() + 8 + text + margins.right(), margins.top() + std::max(8, m.height()) + margins.bottom()};
}


QSize compactFlagBadgeSize(const std::optional<std::string>& flag) {
    if (!flagBadge(flag)) return {0, 0};
    // Must match the size of a compact FlagBadge: its margins of 4 and 2 around a glyph box 8
    // wide.
    return {4 + 8 + 4, 2 + std::max(8, QFontMetrics(badgeFont()).height()) + 2};
}

void paintCompactFlagBadge(QPainter& painter, const QRect& rect, const std::optional<std::string>& flag,
                           const QColor& color) {
    const auto content = flagBadge(flag);
    if (!content) return;
    painter.save();
    paintBadgeGlyph(painter, rect, 4, QString::fromStdString(content->glyph), color);
    painter.restore();
}

void FlagBadge::paintEvent(QPaintEvent*) {
    if (!glyph_) return;
    QPainter p(this);
    const QColor flagged = look::color(SeriesColor::flagged);
    const QMargins m = contentsMargins();
    paintBadgeGlyph(p, rect(), m.left(), *glyph_, flagged);
    p.setFont(font());
    if (!word_.isEmpty()) {
        // The 10 is the glyph box of 8 and the gap of 2 that sizeHint counted.
        p.drawText(QRect(m.left() + 10, 0, width() - m.left() - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, word_);
    }
}

}  // namespace zeltara
