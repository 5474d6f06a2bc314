/*
 * Paints one gallery cell from state left behind by the constructor and the two setters: a square
 * picture, an outline and badge, and a title of at most two lines. The picture comes from the
 * shared thumbnail cache, at once if it is there, otherwise through a callback that stores it and
 * repaints. sizeHint(), titleRect() and paintEvent() all measure from side(), titleWidth() and
 * titleFont(), which follow the compact flag, so a change to one of the three must be carried to
 * the others.
 */
#include "Zeltara/Imaging/GalleryItem.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"

namespace zeltara {

namespace {
constexpr int maxThumbnailPixel = 280;
constexpr int titleGap = 3;
}  // namespace

GalleryItem::GalleryItem(std::optional<std::filesystem::path> path, const QString& title, QWidget* parent)
    : QAbstractButton(parent), path_(std::move(path)) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Without a path nothing is requested, and the placeholder icon stays.
    if (path_) {
        thumbnail_ = ThumbnailCache::shared().cached(*path_, maxThumbnailPixel);
        if (thumbnail_.isNull()) {
            ThumbnailCache::shared().load(*path_, maxThumbnailPixel, this, [this](const QImage& image) {
                thumbnail_ = image;
                update();
            });
        }
    }
}

void GalleryItem::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The size hint depends on the flag, so the layout has to ask for it again; a repaint alone
    // would draw the new sizes inside the old geometry.
    updateGeometry();
    update();
}

void GalleryItem::setSelection(bool selected, const std::string& badge) {
    selected_ = selected;
    badge_ = badge;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QFont GalleryItem::titleFont() const { return look::font(compact_ ? TextStyle::caption2 : TextStyle::caption); }

QRect GalleryItem::titleRect() const {
    const QFontMetrics metrics(titleFont());
    // Two lines are reserved even for a one-line title, though sizeHint() counts just the height
    // needed; drawing from the top keeps a short title inside the widget.
    return {(width() - titleWidth()) / 2, side() + titleGap, titleWidth(), metrics.lineSpacing() * 2};
}

QSize GalleryItem::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    // The height of 1000 is only a tall probe: the text wraps at the title width, and the result
    // tells how many lines it takes.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, titleWidth(), 1000), Qt::AlignHCenter | Qt::TextWordWrap, text());
    return {std::max(side(), titleWidth()), side() + titleGap + std::min(bounds.height(), metrics.lineSpacing() * 2)};
}

void GalleryItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In the compact form the title is wider than the picture, so a cell 68 wide puts its 64 wide
    // square at x = 2.
    const QRectF square((width() - side()) / 2.0, 0, side(), side());
    QPainterPath shape;
    shape.addRoundedRect(square, 6, 6);
    painter.fillPath(shape, Qt::black);
    // The clip must end before the title is drawn, since the title lies below the square and would
    // be cut away.
    painter.save();
    painter.setClipPath(shape);
    if (!thumbnail_.isNull()) {
        // Scaled to fill the square, the overflow cut off.
        const QSizeF filled = QSizeF(thumbnail_.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 × 100 picture in a 104 square becomes 208 × 104, starting 52 to the left of the
        // square; the clip hides 52 on either side.
        painter.drawImage(QRectF(square.center().x() - filled.width() / 2, square.center().y() - filled.height() / 2,
                                 filled.width(), filled.height()),
                          thumbnail_);
    } else {
        const int icon = side() / 3;
        painter.drawPixmap(QPointF(square.center().x() - icon / 2.0, square.center().y() - icon / 2.0),
                           symbols::tinted("photo", icon, look::color(SystemColor::secondaryText)));
    }
    painter.restore();
    if (selected_) {
        painter.setPen(QPen(look::color(SystemColor::accent), 2));
        // Moved in by half the pen's width of 2, so the outline stays inside the square.
        painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), 5, 5);
    }
    if (!badge_.empty()) {
        const QRectF circle(square.right() - 4 - 16, square.top() + 4, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::color(SystemColor::accent));
        painter.drawEllipse(circle);
        QFont bold = look::font(TextStyle::caption2);
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString::fromStdString(badge_));
    }
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect titleArea = titleRect();
    // At most two lines: the second is cut with an ellipsis.
    const QFontMetrics metrics(titleFont());
    QString shown = text();
    if (metrics.boundingRect(QRect(0, 0, titleArea.width(), 1000), Qt::AlignHCenter | Qt::TextWordWrap, shown).height() >
        titleArea.height()) {
        // Characters go one at a time until the text with its ellipsis fits in two lines. At least
        // one character stays, however narrow the title is.
        while (shown.size() > 1 &&
               metrics.boundingRect(QRect(0, 0, titleArea.width(), 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                    shown + QStringLiteral("…"))
                       .height() > titleArea.height()) {
            shown.chop(1);
        }
        shown += QStringLiteral("…");
    }
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

}  // namespace zeltara
