/*
 * Measures and paints the grouped search hits for a list, and supplies the text and tool tips for
 * its rows and headers. The list speaks in section and row numbers, which index the groups kept by
 * setGroups, so the sections it shows must be made from the same groups in the same order.
 * setRowWidth has to come before heights are asked for, because wrapping depends on the width.
 * Measuring and painting share snippetWidth and prepare for rows, and headerPlaces for headers, so
 * that what is drawn fits what was measured.
 */
#include "Zeltara/Search/SearchHitPainter.hpp"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Search/SearchTexts.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SnippetHighlight.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

using zelt::DocumentSearch::Group;
using zelt::DocumentSearch::Hit;

// The statement marks matches with the characters the shared snippet renderer reads.
static_assert(snippet::openMarker == zelt::DocumentSearch::openMarker &&
              snippet::closeMarker == zelt::DocumentSearch::closeMarker);

// Across a row come padding, place, chip, snippet, chevron and padding, with a gap after each of
// the first three parts. The fixed parts add up to 12 + 38 + 8 + 8 + 8 + 10 + 12 = 96 pixels; chip
// and snippet share the rest. snippetWidth and paintRow both count on this order.
constexpr int sidePadding = 12;
constexpr int placeWidth = 38;
constexpr int spacing = 8;
constexpr int chevronSize = 10;
constexpr int verticalPadding = 5;
constexpr int maxLines = 3;
const QString badgeText = QStringLiteral("not yours?");

QFont snippetFont() { return look::font(TextStyle::callout); }
QFont placeFont() { return look::tabularDigits(look::font(TextStyle::caption)); }
QFont badgeFont() {
    QFont font = look::font(TextStyle::caption2);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The snippet as rich text with its matches marked, in the given colour, wrapped to a width.
void prepare(QTextDocument& document, const std::string& snippet, int width) {
    document.setDefaultFont(snippetFont());
    // Qt's default margin would add to the document's height, and rowHeight divides that height
    // into lines.
    document.setDocumentMargin(0);
    document.setHtml(highlightedHtml(snippet));
    document.setTextWidth(width);
}

int lineHeight() { return QFontMetrics(snippetFont()).lineSpacing(); }

}  // namespace

// aboutOther holds group ids, not positions, and is replaced together with the groups so that the
// badges match them.
void SearchHitPainter::setGroups(std::vector<Group> groups, std::set<std::string> aboutOther) {
    groups_ = std::move(groups);
    aboutOther_ = std::move(aboutOther);
}

std::vector<ListSection> SearchHitPainter::sections(const std::vector<Group>& groups) {
    std::vector<ListSection> out;
    out.reserve(groups.size());
    for (const Group& group : groups) {
        ListSection section{group.id, group.title, {}, false};
        for (std::size_t i = 0; i < group.hits.size(); ++i) {
            // A row id is the group's id and the hit's position, such as "a-0" and "a-1". It is
            // therefore unique only as long as the group ids are, and it names another hit when
            // the hits change order.
            section.rowIds.push_back(group.id + "-" + zelt::numbers::integer(static_cast<std::int64_t>(i)));
        }
        out.push_back(std::move(section));
    }
    return out;
}

int SearchHitPainter::headerHeight() const { return QFontMetrics(look::font(TextStyle::headline)).height() + 14; }

// True means the width changed, and with it the heights that rowHeight gave before.
bool SearchHitPainter::setRowWidth(int width) {
    if (width == width_) return false;
    width_ = width;
    return true;
}

int SearchHitPainter::snippetWidth(const QString& kind) const {
    const int chip = chipSize(kind, chipFont()).width();
    // With a row of 600 and a chip of 50 this leaves 600 - 24 - 38 - 50 - 10 - 24 = 454. The floor
    // of 80 keeps a width to wrap to when the row is very narrow or not yet measured.
    return std::max(80, width_ - 2 * sidePadding - placeWidth - chip - chevronSize - 3 * spacing);
}

int SearchHitPainter::rowHeight(std::size_t section, std::size_t row) const {
    if (section >= groups_.size() || row >= groups_[section].hits.size()) return lineHeight() + 2 * verticalPadding;
    const Hit& hit = groups_[section].hits[row];
    const int width = snippetWidth(qt(searchTexts::kind(hit.lang).text));
    // Most snippets fit on one line even when every letter is bold: no layout needed.
    QString plain;
    for (const snippet::Run& run : snippet::runs(hit.snippet)) plain += qt(run.text);
    QFont bold = snippetFont();
    bold.setBold(true);
    if (QFontMetrics(bold).horizontalAdvance(plain) <= width) return lineHeight() + 2 * verticalPadding;
    QTextDocument document;
    prepare(document, hit.snippet, width);
    // With a line height of 16, a document 80 high counts as 5 lines and is held to 3, so the row
    // is 3 * 16 + 10 = 58 high. The lower bound of 1 keeps a snippet without height from giving an
    // empty row.
    const int lines = std::clamp(document.documentLayout()->documentSize().toSize().height() / lineHeight(), 1, maxLines);
    return lines * lineHeight() + 2 * verticalPadding;
}

void SearchHitPainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                                const ListRowState& state) const {
    if (row.sectionIndex >= groups_.size() || row.row >= groups_[row.sectionIndex].hits.size()) return;
    const Hit& hit = groups_[row.sectionIndex].hits[row.row];
    painter.save();
    const QRect area = rect.adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding);
    // The middle of the first line, not of the row: chip and chevron stay beside the first line
    // when the snippet wraps.
    const int firstLine = area.top() + lineHeight() / 2;

    painter.setFont(placeFont());
    painter.setPen(ink(state, look::color(SystemColor::secondaryText)));
    painter.drawText(QRect(area.left(), area.top(), placeWidth, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                     qt(searchTexts::place(hit.page)));

    const searchTexts::Kind kind = searchTexts::kind(hit.lang);
    const QString kindText = qt(kind.text);
    const QSize chip = chipSize(kindText, chipFont());
    const int chipLeft = area.left() + placeWidth + spacing;
    paintChip(painter, QRect(QPoint(chipLeft, firstLine - chip.height() / 2), chip), kindText,
              ink(state, look::color(kind.color)), chipFont());

    const int textLeft = chipLeft + chip.width() + spacing;
    const int textWidth = snippetWidth(kindText);
    QTextDocument document;
    prepare(document, hit.snippet, textWidth);
    QAbstractTextDocumentLayout::PaintContext context;
    // The document layout takes its text colour from this palette, not from the painter's pen.
    context.palette.setColor(QPalette::Text, ink(state, look::color(SystemColor::text)));
    context.clip = QRectF(0, 0, textWidth, area.height());
    painter.translate(textLeft, area.top());
    // Set after the translation, so the clip is in the snippet's own coordinates. It cuts off the
    // lines beyond maxLines, which the document still contains.
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.setClipping(false);
    // Moved back by hand because the chevron below is placed in the row's coordinates again.
    painter.translate(-textLeft, -area.top());

    // QRect::right() is the last pixel inside, hence the + 1: with area.right() at 587 the chevron
    // covers 578 to 587.
    painter.drawPixmap(QRect(area.right() - chevronSize + 1, firstLine - chevronSize / 2, chevronSize, chevronSize),
                       symbols::tinted("chevron.right", chevronSize, ink(state, look::color(SystemColor::tertiaryText))));
    painter.restore();
}

// Lays a header out from both ends: icon left, date right, then title, badge and file name between
// them. The section must be valid, which both callers check first. The area ends one pixel early
// to leave room for the separator.
SearchHitPainter::HeaderPlaces SearchHitPainter::headerPlaces(std::size_t section, const QRect& rect) const {
    HeaderPlaces places;
    const Group& group = groups_[section];
    const QRect area = rect.adjusted(sidePadding, 0, -sidePadding, -1);
    const int middle = area.center().y();
    places.icon = QRect(area.left(), middle - 8, 16, 16);

    const QFont dateFont = look::tabularDigits(look::font(TextStyle::callout));
    const int dateWidth = QFontMetrics(dateFont).horizontalAdvance(qt(Fmt::date(group.date)));
    places.date = QRect(area.right() - dateWidth + 1, area.top(), dateWidth, area.height());

    int left = places.icon.right() + 1 + spacing;
    const int right = places.date.left() - spacing;
    const QFont titleFont = look::font(TextStyle::headline);
    // The 12 and 4 are the icon and its gap as paintHeader draws them. Zero means no badge, and
    // its rectangle then stays empty, which painting and the tool tip rely on.
    const int badgeWidth = aboutOther_.contains(group.id)
                               ? QFontMetrics(badgeFont()).horizontalAdvance(badgeText) + 12 + 4
                               : 0;
    // A few pixels of slack: the advance is rounded, and the elided text must not lose its end.
    const int titleWidth = std::min(QFontMetrics(titleFont).horizontalAdvance(qt(group.title)) + 4,
                                    std::max(0, (right - left - badgeWidth) * 2 / 3));
    places.title = QRect(left, area.top(), titleWidth, area.height());
    left = places.title.right() + 1 + spacing;
    if (badgeWidth > 0) {
        places.badge = QRect(left, area.top(), badgeWidth, area.height());
        left = places.badge.right() + 1 + spacing;
    }
    places.filename = QRect(left, area.top(), std::max(0, right - left), area.height());
    return places;
}

QRect SearchHitPainter::badgeRect(std::size_t section, int width) const {
    if (section >= groups_.size()) return {};
    // Laid out from the origin, so the result is relative to the header's own corner, not to the
    // list.
    return headerPlaces(section, QRect(0, 0, width, headerHeight())).badge;
}

void SearchHitPainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                   const ListRowState& state) const {
    if (header.sectionIndex >= groups_.size()) return;
    const Group& group = groups_[header.sectionIndex];
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::barBackground));
    // Comes after the bar's fill, which would otherwise paint over the tint.
    if (state.hovered) painter.fillRect(rect, look::color(SystemColor::text, 0.04));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));
    const HeaderPlaces places = headerPlaces(header.sectionIndex, rect);

    painter.drawPixmap(places.icon, symbols::tinted("doc.text", 16, look::color(SystemColor::accent)));
    const QFont titleFont = look::font(TextStyle::headline);
    painter.setFont(titleFont);
    painter.setPen(look::color(SystemColor::text));
    painter.drawText(places.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(qt(group.title), Qt::ElideRight, places.title.width()));

    if (!places.badge.isEmpty()) {
        const QColor orange = look::color(SystemColor::orange);
        const int icon = 12;
        const int middle = places.badge.center().y();
        painter.drawPixmap(QRect(places.badge.left(), middle - icon / 2, icon, icon),
                           symbols::tinted("person.2.fill", icon, orange));
        painter.setFont(badgeFont());
        painter.setPen(orange);
        painter.drawText(places.badge.adjusted(icon + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badgeText);
    }

    const QFont caption = look::font(TextStyle::caption);
    painter.setFont(caption);
    painter.setPen(look::color(SystemColor::secondaryText));
    // Shortened in the middle, so the start of the name and its extension stay readable.
    painter.drawText(places.filename, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(qt(group.filename), Qt::ElideMiddle, places.filename.width()));
    painter.setFont(look::tabularDigits(look::font(TextStyle::callout)));
    painter.drawText(places.date, Qt::AlignRight | Qt::AlignVCenter, qt(Fmt::date(group.date)));
    painter.restore();
}

QString SearchHitPainter::rowText(const ListRowRef& row) const {
    if (row.sectionIndex >= groups_.size() || row.row >= groups_[row.sectionIndex].hits.size()) return {};
    const Group& group = groups_[row.sectionIndex];
    const Hit& hit = group.hits[row.row];
    return qt(searchTexts::accessibilityLabel(group.title, hit.page, hit.snippet));
}

QString SearchHitPainter::headerText(const ListHeaderRef& header) const {
    // The spoken text follows the painted order: title, badge if there is one, file name, date.
    if (header.sectionIndex >= groups_.size()) return {};
    const Group& group = groups_[header.sectionIndex];
    QString text = qt(group.title);
    if (aboutOther_.contains(group.id)) text += QStringLiteral(", ") + badgeText;
    return text + QStringLiteral(", ") + qt(group.filename) + QStringLiteral(", ") + qt(Fmt::date(group.date));
}

QString SearchHitPainter::headerToolTip(const ListHeaderRef& header, QPoint position) const {
    // The position must be relative to the header. The badge is placed for width_, so the tip
    // matches the picture only when the header is painted at the width last given to setRowWidth.
    // Without a badge the rectangle is empty and contains no point.
    if (badgeRect(header.sectionIndex, width_).contains(position)) {
        return QStringLiteral("Looks like someone else's record \u2014 left out of your data");
    }
    return QStringLiteral("Open this document");
}

}  // namespace zeltara
