/*
 * Measures and paints list rows from a set of StudyRow values. setRows replaces the rows as a
 * whole; the list width and the compact setting then fix the text column, from which rowHeight
 * computes a height and paintRow later lays out the same title, chips and date. The two must agree
 * on fonts, gaps and wrapping, so they share titleRect and the constants below. Painting also
 * requests pictures: a miss in the cache starts a load whose arrival calls the repaint callback,
 * so that a later paint can draw the picture.
 */
#include "Zeltara/Imaging/StudyRowPainter.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

constexpr int sideMargin = 10;
constexpr int spacing = 10;
constexpr int verticalPadding = 3;
constexpr int lineGap = 3;
constexpr int chipGap = 5;
// Given to both cached() and load(), so that a lookup asks for the same size that was requested.
constexpr int thumbnailPixels = 160;

QFont titleFont(bool compact) {
    QFont font = look::font(compact ? TextStyle::callout : TextStyle::body);
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

StudyRowPainter::StudyRowPainter(QObject* context, std::function<void()> repaint)
    : context_(context), repaint_(std::move(repaint)) {}

void StudyRowPainter::setRows(std::vector<StudyRow> rows) {
    rows_ = std::move(rows);
    // A reload may bring new pictures under the same names, or the cache may have let one go.
    requested_.clear();
    // The index holds positions in rows_, so it must be rebuilt whenever the rows are replaced.
    // For a repeated id the last position wins.
    index_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].id] = i;
}

// Thumbnail size, title lines and chips all feed rowHeight, so heights measured before this call
// no longer hold.
void StudyRowPainter::setCompact(bool compact) { metrics_ = study::listMetrics(compact); }

// True means the width changed: titles may wrap differently, so earlier row heights no longer
// hold.
bool StudyRowPainter::setRowWidth(int width) {
    if (width == width_) return false;
    width_ = width;
    return true;
}

// The pointer goes into rows_ and is valid until the next setRows; an unknown id gives null.
const StudyRow* StudyRowPainter::find(const std::string& id) const {
    const auto at = index_.find(id);
    return at == index_.end() ? nullptr : &rows_[at->second];
}

// With the normal 54 pixel thumbnail and a width of 240 this gives 240 - 20 - 54 - 10 = 156, the
// same width paintRow gets from its own rectangles. The floor of 40 leaves a very narrow list some
// room to wrap in.
int StudyRowPainter::textWidth() const { return std::max(40, width_ - 2 * sideMargin - metrics_.thumbnail - spacing); }

// The title's box at the top of the text column: as many wrapped lines as it needs, at most
// the layout's limit.
QRect StudyRowPainter::titleRect(const QRect& text, const QString& title) const {
    // The compact layout is recognised by its lack of chips, here and in paintRow; both must pick
    // the same font or the measured lines would not match the drawn ones.
    const QFontMetrics metrics(titleFont(!metrics_.chips));
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, text.width(), 10000), Qt::TextWordWrap, title);
    // Whole lines, and one line even for an empty title. A title that wraps to four lines gets 2
    // in the normal layout and 3 in the compact one.
    const int lines = std::clamp(wrapped.height() / std::max(1, metrics.lineSpacing()), 1, metrics_.titleLines);
    return {text.left(), text.top(), text.width(), lines * metrics.lineSpacing()};
}

// The row number is used directly as a position in rows_ and the section is ignored, so the list
// needs a single section in the order given to setRows. A number past the end is measured with an
// empty title.
int StudyRowPainter::rowHeight(std::size_t, std::size_t row) const {
    const QString title = row < rows_.size() ? qt(rows_[row].title) : QString();
    const QRect title_ = titleRect(QRect(0, 0, textWidth(), 0), title);
    const QFont caption = look::font(TextStyle::caption);
    // The sample word serves for its height alone. paintRow repeats this calculation, and the two
    // must change together or the text may not fit its row.
    const int second = metrics_.chips ? std::max(chipSize(QStringLiteral("MRI"), chipFont()).height(),
                                                 QFontMetrics(caption).height())
                                      : QFontMetrics(caption).height();
    const int text = title_.height() + lineGap + second;
    // With a short title the thumbnail decides: 54 + 6 + 4 = 64 pixels in the normal layout, 34 +
    // 6 + 4 = 44 in the compact one.
    return std::max(metrics_.thumbnail, text) + 2 * verticalPadding + 4;
}

void StudyRowPainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                               const ListRowState& state) const {
    const StudyRow* study = find(row.id());
    // Leaves before save(), so the painter's state stack stays balanced.
    if (!study) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect.adjusted(sideMargin, verticalPadding, -sideMargin, -verticalPadding);
    const int side = metrics_.thumbnail;
    const QRect square(area.left(), area.center().y() - side / 2, side, side);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 6, 6);
    // The black square stays visible while the picture is not decoded, and for a study that has
    // none.
    painter.fillPath(rounded, QColor(Qt::black));
    if (study->thumbnail) {
        const QImage image = ThumbnailCache::shared().cached(*study->thumbnail, thumbnailPixels);
        if (!image.isNull()) {
            painter.save();
            painter.setClipPath(rounded);
            // Fills the square, cropping the longer side.
            const QSizeF fitted = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
            // A 160 x 120 picture in a 54 pixel square becomes 72 x 54, and the clip path hides
            // about 9 pixels at either side.
            const QRectF target(square.center().x() - fitted.width() / 2 + 0.5, square.center().y() - fitted.height() / 2 + 0.5,
                                fitted.width(), fitted.height());
            painter.drawImage(target, image);
            painter.restore();
        } else if (!requested_.contains(*study->thumbnail) && context_) {
            // Noted before the load, so repaints in the meantime do not ask again. The entry stays
            // until setRows clears the set, so a picture that fails to arrive is not requested at
            // every paint.
            requested_.insert(*study->thumbnail);
            ThumbnailCache::shared().load(*study->thumbnail, thumbnailPixels, context_,
                                          [repaint = repaint_](const QImage&) { repaint(); });
        }
    }

    const QColor primary = ink(state, look::color(SystemColor::text));
    const QColor secondary = ink(state, look::color(SystemColor::secondaryText));
    const QFont caption = look::font(TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    const QRect text(square.right() + 1 + spacing, area.top(), area.right() - square.right() - spacing, area.height());
    const QRect title = titleRect(text, qt(study->title));
    const int second = metrics_.chips ? std::max(chipSize(QStringLiteral("MRI"), chipFont()).height(), captionMetrics.height())
                                      : captionMetrics.height();
    // Title and second line are centred as one block; titleRect placed the title at the top, so it
    // is moved down by the difference.
    const int top = text.center().y() - (title.height() + lineGap + second) / 2;
    const QRect titleBox = title.translated(0, top - title.top());

    painter.setFont(titleFont(!metrics_.chips));
    painter.setPen(primary);
    const QFontMetrics titleMetrics(painter.font());
    // Word-wrapped up to the line limit; the last line elided when the title is longer.
    QString shown = qt(study->title);
    const int lines = titleBox.height() / std::max(1, titleMetrics.lineSpacing());
    const QRect full = titleMetrics.boundingRect(QRect(0, 0, titleBox.width(), 10000), Qt::TextWordWrap, shown);
    if (full.height() > titleBox.height() + 1) {
        // Measured with the ellipsis attached, since that character alone can push the text onto
        // another line. The loop stops at one character, even if that does not fit.
        while (shown.size() > 1 &&
               titleMetrics.boundingRect(QRect(0, 0, titleBox.width(), 10000), Qt::TextWordWrap, shown + QStringLiteral("\u2026"))
                       .height() > lines * titleMetrics.lineSpacing())
            shown.chop(1);
        shown = shown.trimmed() + QStringLiteral("\u2026");
    }
    painter.drawText(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);

    // QRect::bottom() is the last row of pixels inside the box, hence the extra 1 before the gap.
    const QRect line(text.left(), titleBox.bottom() + 1 + lineGap, text.width(), second);
    int x = line.left();
    if (metrics_.chips) {
        const auto chip = [&](const QString& word, SystemColor color) {
            const QSize size = chipSize(word, chipFont());
            paintChip(painter, QRect(x, line.center().y() - size.height() / 2, size.width(), size.height()), word,
                      ink(state, look::color(color)), chipFont());
            x += size.width() + chipGap;
        };
        chip(qt(study->modality), SystemColor::purple);
        if (study->has3D) chip(QStringLiteral("3D"), SystemColor::accent);
    }
    painter.setFont(caption);
    painter.setPen(secondary);
    // Starts where the chips ended, or at the left edge without them. The width is held at zero
    // when the chips use up the line.
    const QRect dateBox(x, line.top(), std::max(0, line.right() - x), line.height());
    painter.drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(qt(study->date), Qt::ElideRight, dateBox.width()));
    painter.restore();
}

QString StudyRowPainter::rowText(const ListRowRef& row) const {
    const StudyRow* study = find(row.id());
    return study ? qt(study->accessible) : QString();
}

}  // namespace zeltara
