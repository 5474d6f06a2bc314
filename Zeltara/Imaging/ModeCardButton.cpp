/*
 * Draws a checkable card in layers: a tinted background with an outline when checked or focused,
 * the clipped picture or icon, an optional badge, then two lines of text. sizeHint() adds up the
 * same constants that paintEvent() lays out with, so the two must change together. The image is
 * not kept here: each paint asks the shared cache, and the first miss starts a load whose callback
 * only repaints, which makes the next paint ask again.
 */
#include "Zeltara/Imaging/ModeCardButton.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"

namespace zeltara {
namespace {

constexpr int pictureWidth = 50;
constexpr int pictureHeight = 40;
constexpr int padding = 5;
// Extra room to the right of the text, on top of the padding. Both sizeHint() and the text width
// in paintEvent() count it.
constexpr int trailingExtra = 6;
constexpr int cardSpacing = 10;
constexpr int cardThumbnailPixels = 240;

QFont cardTitleFont() {
    QFont font = look::font(TextStyle::body);
    font.setWeight(QFont::Medium);
    return font;
}

QFont badgeFont() {
    QFont font = look::font(TextStyle::body);
    font.setPixelSize(9);
    font.setBold(true);
    return font;
}

}  // namespace

ModeCardButton::ModeCardButton(ModeCard card, std::optional<std::filesystem::path> thumbnail, QWidget* parent)
    : QAbstractButton(parent), card_(std::move(card)), thumbnail_(std::move(thumbnail)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the focus outline shows up for keyboard
    // use.
    setFocusPolicy(Qt::TabFocus);
    setText(QString::fromStdString(card_.title));
    setAccessibleName(QString::fromStdString(card_.title + ". " + card_.subtitle));
}

QSize ModeCardButton::sizeHint() const {
    const int text = std::max(QFontMetrics(cardTitleFont()).horizontalAdvance(QString::fromStdString(card_.title)),
                              QFontMetrics(look::font(TextStyle::caption))
                                  .horizontalAdvance(QString::fromStdString(card_.subtitle)));
    const int textHeight = QFontMetrics(cardTitleFont()).height() + 2 + QFontMetrics(look::font(TextStyle::caption)).height();
    // Two points to spare: the elided text's measure may round above the advance.
    return {padding + pictureWidth + cardSpacing + text + 2 + padding + trailingExtra,
            std::max(pictureHeight, textHeight) + 2 * padding};
}

void ModeCardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool selected = isChecked();
    // Half of the thickest pen, 1.5, so the outline is not cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath background;
    background.addRoundedRect(frame, 10, 10);
    painter.fillPath(background, selected ? look::color(SystemColor::accent, 0.16)
                                          : look::color(SystemColor::secondaryText, 0.08));
    // Checked wins over focused: a card that is both shows the full accent outline alone.
    if (selected) {
        painter.setPen(QPen(look::color(SystemColor::accent), 1.5));
        painter.drawPath(background);
    } else if (hasFocus()) {
        painter.setPen(QPen(look::color(SystemColor::accent, 0.5), 1));
        painter.drawPath(background);
    }

    const QRect picture(padding, (height() - pictureHeight) / 2, pictureWidth, pictureHeight);
    QPainterPath clip;
    clip.addRoundedRect(picture, 6, 6);
    // The rounded clip is for the picture alone; left on, it would cut away the text beside it.
    painter.save();
    painter.setClipPath(clip);
    QImage image;
    if (thumbnail_) {
        image = ThumbnailCache::shared().cached(*thumbnail_, cardThumbnailPixels);
        // Asked for once in the button's life. The callback repaints, so a file that yields no
        // image would otherwise start a new load from each paint, without end; such a card keeps
        // its icon.
        if (image.isNull() && !requested_) {
            requested_ = true;
            ThumbnailCache::shared().load(*thumbnail_, cardThumbnailPixels, this, [this](const QImage&) { update(); });
        }
    }
    if (!image.isNull()) {
        painter.fillRect(picture, Qt::black);
        const QSizeF fitted = QSizeF(image.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        // Filled from the top left corner, so what overflows is cut at the right or the bottom: a
        // 200 × 100 image becomes 80 × 40, and its last 30 columns are hidden.
        painter.drawImage(QRectF(picture.left(), picture.top(), fitted.width(), fitted.height()), image);
    } else {
        painter.fillRect(picture, look::color(SystemColor::secondaryText, 0.15));
        const int side = QFontMetrics(look::font(TextStyle::title2)).height();
        // QRect::center() rounds down for even sizes, hence the + 1. The picture spans 5 to 55 and
        // its center() is 29, so an icon of 20 starts at 29 - 10 + 1 = 20 and sits evenly around
        // 30.
        painter.drawPixmap(QRect(picture.center().x() - side / 2 + 1, picture.center().y() - side / 2 + 1, side, side),
                           symbols::tinted(card_.icon, side, look::color(SystemColor::secondaryText)));
    }
    painter.restore();

    if (card_.is3D) {
        const QFontMetrics metrics(badgeFont());
        const QString badge = QStringLiteral("3D");
        // Four points on either side of the text; the radius of half the height below makes the
        // ends round.
        const QRectF capsule(picture.left() + 3, picture.top() + 3, metrics.horizontalAdvance(badge) + 8,
                             metrics.height() + 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::color(SystemColor::accent));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(Qt::white);
        painter.setFont(badgeFont());
        painter.drawText(capsule, Qt::AlignCenter, badge);
    }

    const QFontMetrics titleMetrics(cardTitleFont());
    const QFontMetrics captionMetrics(look::font(TextStyle::caption));
    // QRect::right() is the last column inside, 54 here, so the text starts at 54 + 1 + 10 = 65.
    const int textLeft = picture.right() + 1 + cardSpacing;
    const int textWidth = width() - textLeft - padding - trailingExtra;
    // The two lines and the gap of 2 between them are centred as one block.
    const int top = (height() - titleMetrics.height() - 2 - captionMetrics.height()) / 2;
    painter.setFont(cardTitleFont());
    painter.setPen(look::color(SystemColor::text));
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(look::font(TextStyle::caption));
    painter.setPen(look::color(SystemColor::secondaryText));
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(QString::fromStdString(card_.subtitle), Qt::ElideRight, textWidth));
}

}  // namespace zeltara
