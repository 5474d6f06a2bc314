/*
 * Turns a summary page into one PageDrawing of positioned texts, rectangles and screen reader
 * elements. Small builders return Blocks, each with its own origin; Stack puts blocks below one
 * another, baselineRow beside one another, and the section functions combine these into the parts
 * of the page. layoutPage picks the level and the printed sources, stacks the parts, and adds the
 * footer last because its position depends on the height of everything above it. naturalHeight
 * runs that same layout to measure a level, and fitPage hands it to bestFit, so fitting and
 * drawing agree on every line break.
 */
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"

#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryPageTexts.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::visitsummary {

// The wording must keep the phrase in disclaimerMarker, which the header declares as the sign that
// the last block reached the page.
std::string disclaimerOf(const zelt::VisitSummary& summary) {
    return std::string(
               "Compiled automatically by Zelt from scanned documents (machine OCR, translation and "
               "extraction)") +
           (summary.fromAppleHealth() ? " and Apple Health" : "") +
           ". Similar entries are merged and doses may be carried over from the previous mention where marked. It "
           "lists what the documents say and is not a medical assessment; please verify against the original "
           "records.";
}

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source file.
const char* const noneProcessedNote =
    "Zelt has not processed any document in the Medical folder yet, so the summary lists nothing from the "
    "documents.";

namespace {

using zelt::VisitSummary;
using zelt::VisitSummaryPage;
using Source = zelt::Clinical::Source;

// Lengths are in layout units before any shrinking: a page finished at scale 0.8 shows the side
// margin of 38 as 30.4.
constexpr double marginX = 38;
constexpr double marginY = 24;
constexpr double columnGap = 18;
constexpr double sectionGap = 3.5;
constexpr double lineGap = 4;
constexpr double dateColumn = 58;
constexpr double refColumn = 18;
// Line width for text that must not wrap; its real extent is then read from the natural width.
constexpr double unbounded = 1e6;

const QColor primary{0, 0, 0};
const QColor secondary{0, 0, 0, 128};

// A laid-out piece of the page with its own origin at the top left.
struct Block {
    PageDrawing drawing;
    double width = 0;  // natural width of its widest line
    double height = 0;
    // Both baselines are measured from the block's top. Rows align on the first one, the page
    // header on the last one.
    double firstBaseline = 0;
    double lastBaseline = 0;
};

// A stretch of text in one font. Several runs form a single paragraph, so a bold name and its
// regular detail wrap together.
struct Run {
    QString text;
    QFont font;
};

// Lays runs of text out in one paragraph: wrapping at `width`, or on one line when `wrap` is false.
Block textBlock(const std::vector<Run>& runs, double width, QColor color, bool wrap = true) {
    QString all;
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : runs) {
        QTextLayout::FormatRange range;
        // The text gathered so far gives the start of the next range. "Iron" followed by "  10 mg"
        // yields the ranges 0 to 4 and 4 to 11, in QString units.
        range.start = static_cast<int>(all.size());
        range.length = static_cast<int>(run.text.size());
        range.format.setFont(run.font);
        formats << range;
        all += run.text;
    }
    Block block;
    // Empty text gives a block of zero height without a layout, which baselineRow skips. Returning
    // here also means runs.front() below is reached only when a run exists.
    if (all.isEmpty()) return block;
    auto layout = std::make_shared<QTextLayout>(all, runs.front().font, const_cast<QPaintDevice*>(pageDevice()));
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Design metrics keep glyph widths independent of the device's pixel hinting, so line breaks
    // stay the same when the page is scaled.
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setFormats(formats);
    // Qt drops most of its layout data after endLayout() unless caching is on, and this layout
    // lives on in the drawing.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // A narrow column can leave a width of zero or less; the floor of 1 still gives the line
        // something to break at.
        line.setLineWidth(wrap ? std::max(1.0, width) : unbounded);
        line.setPosition(QPointF(0, y));
        if (y == 0) block.firstBaseline = line.ascent();
        block.lastBaseline = y + line.ascent();
        // The natural width, not the width offered, is what callers need to right-align a date or
        // a mark.
        block.width = std::max(block.width, line.naturalTextWidth());
        y += line.height();
    }
    layout->endLayout();
    block.height = y;
    block.drawing.texts.push_back({std::move(layout), QPointF(0, 0), color});
    return block;
}

// Adds no screen reader element; callers that want the text announced push one themselves.
Block text(const QString& s, const QFont& font, double width, QColor color = primary, bool wrap = true) {
    return textBlock({{s, font}}, width, color, wrap);
}

// A text that a screen reader finds as a heading.
Block headingText(const QString& s, const QFont& font, double width) {
    Block block = text(s, font, width, primary);
    block.drawing.elements.push_back({QRectF(0, 0, block.width, block.height), s, true});
    return block;
}

// A reference mark as spoken: "[3]" is "source 3"; no mark, nothing.
QString sourceLabel(const std::string& ref) {
    QString mark = qt(ref);
    mark.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    mark = mark.trimmed();
    return mark.isEmpty() ? QString() : QStringLiteral("source ") + mark;
}

// Places blocks one below the other with a gap (a block may carry extra space above it).
struct Stack {
    Block result;
    double gap = 0;
    bool empty = true;

    void add(const Block& block, double extraAbove = 0) {
        const double y = empty ? 0 : result.height + gap + extraAbove;
        if (empty) result.firstBaseline = block.firstBaseline;
        result.lastBaseline = y + block.lastBaseline;
        result.drawing.append(block.drawing, QPointF(0, y));
        result.height = y + block.height;
        result.width = std::max(result.width, block.width);
        empty = false;
    }
};

// Items in a row, aligned on their first baselines; each item is placed at its x.
Block baselineRow(const std::vector<std::pair<double, Block>>& items) {
    double baseline = 0;
    for (const auto& [x, block] : items) baseline = std::max(baseline, block.firstBaseline);
    Block row;
    for (const auto& [x, block] : items) {
        // Empty blocks, such as a missing reference mark, would otherwise widen the row.
        if (block.height == 0) continue;
        const double y = baseline - block.firstBaseline;
        row.drawing.append(block.drawing, QPointF(x, y));
        row.height = std::max(row.height, y + block.height);
        row.width = std::max(row.width, x + block.width);
    }
    row.firstBaseline = baseline;
    row.lastBaseline = baseline;
    return row;
}

// One row of the page: optional date first, the bold and regular text, the date at the
// right and the reference mark in its column.
Block line(const std::string& bold, const std::string& rest, const std::optional<std::string>& date,
           const std::string& ref, bool dateFirst, double width) {
    const QFont regular = pageFont(8.5);
    std::vector<std::pair<double, Block>> items;
    double mainX = 0;
    double mainWidth = 0;
    if (dateFirst) {
        items.emplace_back(0, text(qt(Fmt::date(date)), regular, dateColumn, primary, false));
        mainX = dateColumn + lineGap;
        // What remains after the date column, a spacing of 10 and the reference column. At a width
        // of 259 the text starts at 62 and gets 169, so it ends at 231, and the mark's column
        // begins at 241.
        mainWidth = width - mainX - lineGap - 2 - lineGap - refColumn;
    } else {
        Block right = text(qt(Fmt::date(date)), pageFont(7.5), 0, secondary, false);
        // The date ends just left of the reference column, and the text gets what is left of that.
        // At a width of 259, a date 40 wide starts at 197 and the text may use 187.
        const double rightX = width - refColumn - lineGap - right.width;
        mainWidth = rightX - lineGap - 2 - lineGap;
        items.emplace_back(rightX, std::move(right));
    }
    std::vector<Run> runs;
    if (!bold.empty()) runs.push_back({qt(bold), pageFont(8.5, QFont::DemiBold)});
    // Two spaces set the detail off from the bold name; conditionWeight counts the same two.
    if (!rest.empty()) runs.push_back({qt(bold.empty() ? rest : "  " + rest), regular});
    if (runs.empty()) runs.push_back({QString(), regular});
    Block main = textBlock(runs, mainWidth, primary);
    if (main.height == 0) {  // an empty text still holds its line
        // baselineRow skips blocks of zero height, so the empty text borrows the regular font's
        // ascent and height to keep its place in the row.
        main.firstBaseline = QFontMetricsF(regular, const_cast<QPaintDevice*>(pageDevice())).ascent();
        main.height = QFontMetricsF(regular, const_cast<QPaintDevice*>(pageDevice())).height();
    }
    items.emplace_back(mainX, std::move(main));
    Block mark = text(qt(ref), pageFont(7), 0, secondary, false);
    // Right-aligned by its own width, so marks of one and two digits end at the same edge.
    items.emplace_back(width - mark.width, std::move(mark));
    Block row = baselineRow(items);
    QStringList spoken;
    // Spoken in a fixed order, name, detail, date, source, even where the date is drawn first.
    // Empty parts are dropped so that no stray commas are read.
    for (const std::string& part : {bold, rest, date ? Fmt::date(date) : std::string()}) {
        if (!part.empty()) spoken << qt(part);
    }
    if (const QString source = sourceLabel(ref); !source.isEmpty()) spoken << source;
    // One element covers the full row, so pointing at the gap between text and date still finds
    // it.
    row.drawing.elements.push_back({QRectF(0, 0, width, row.height), spoken.join(QStringLiteral(", ")), false});
    return row;
}

// Builds the title line with an optional note beside it, then the content blocks below. The
// content must already be laid out to `width`, because nothing is wrapped or cut here.
Block section(const std::string& title, const std::optional<std::string>& note, const std::vector<Block>& content,
              double width) {
    QFont heading = pageFont(9, QFont::Bold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    Block titleBlock = text(qt(title).toUpper(), heading, 0, primary, false);
    // The heading is spoken in its original case, as some screen readers spell out words in
    // capitals.
    titleBlock.drawing.elements.push_back({QRectF(0, 0, titleBlock.width, titleBlock.height), qt(title), true});
    std::vector<std::pair<double, Block>> row{{0, titleBlock}};
    if (note) {
        const QFont noteFont = pageFont(7.5);
        const double noteX = titleBlock.width + 6;
        // The note has to stay on the title's line, so it is shortened to the space right of the
        // title instead of wrapping. The floor of 0 covers a title that fills the width.
        const QString elided = QFontMetricsF(noteFont, const_cast<QPaintDevice*>(pageDevice()))
                                   .elidedText(qt(*note), Qt::ElideRight, std::max(0.0, width - noteX));
        row.emplace_back(noteX, text(elided, noteFont, 0, secondary, false));
    }
    Stack stack{.gap = sectionGap};
    stack.add(baselineRow(row));
    for (const Block& block : content) stack.add(block);
    return stack.result;
}

Block paragraph(const std::string& s, double width, double points = 8) { return text(qt(s), pageFont(points), width, secondary); }

Block none(double width) { return paragraph("None found in the documents.", width, 8.5); }

Block rule(double width, double height, QColor color) {
    Block block;
    block.drawing.rects.push_back({QRectF(0, 0, width, height), color});
    block.width = width;
    block.height = height;
    return block;
}

// Splits the items, in order, into a left and a right column: the first leftColumnCount() items
// run down the left and the others down the right. `weight` estimates how many lines an item
// takes; with a null `weight` the split goes by count alone. A width of 536 gives two columns of
// 259 with 18 between them. The elements are appended left column first, so the reading order runs
// down one column and then the other.
template <typename Item>
Block twoColumns(const std::vector<Item>& items, int (*weight)(const Item&), double width,
                 const std::function<Block(const Item&, double)>& row) {
    std::vector<int> weights;
    if (weight) {
        for (const Item& item : items) weights.push_back(weight(item));
    }
    const std::size_t left = leftColumnCount(items.size(), weights);
    const double columnWidth = (width - columnGap) / 2;
    Stack first{.gap = 3};
    Stack second{.gap = 3};
    for (std::size_t i = 0; i < items.size(); ++i) (i < left ? first : second).add(row(items[i], columnWidth));
    Block block;
    block.drawing.append(first.result.drawing, {0, 0});
    block.drawing.append(second.result.drawing, {columnWidth + columnGap, 0});
    block.height = std::max(first.result.height, second.result.height);
    block.width = width;
    block.firstBaseline = first.result.firstBaseline;
    block.lastBaseline = block.height;
    return block;
}

Block header(const VisitSummary& summary, double width) {
    // Laid out first because its width decides how much room the profile line has; 8 units stay
    // free between the two.
    const Block prepared = text(qt(preparedText(summary.generatedOn)), pageFont(9), 0, secondary, false);
    Stack left{.gap = 2};
    left.add(headingText(QStringLiteral("Health summary"), pageFont(20, QFont::Bold), width));
    left.add(text(qt(profileLine(summary.profile)), pageFont(9), std::max(1.0, width - prepared.width - 8), secondary));
    // Aligned on the last baselines.
    const double baseline = std::max(left.result.lastBaseline, prepared.lastBaseline);
    Block row;
    // The side with the higher last baseline is moved down. If the left side ends at 32 and the
    // date at 8, the date is lowered by 24 and stands level with the last profile line.
    row.drawing.append(left.result.drawing, {0, baseline - left.result.lastBaseline});
    row.drawing.append(prepared.drawing, {width - prepared.width, baseline - prepared.lastBaseline});
    row.height = std::max(baseline - left.result.lastBaseline + left.result.height,
                          baseline - prepared.lastBaseline + prepared.height);
    row.width = width;
    return row;
}

// Two independent sections of half the width, side by side. Medications stop at 12 whatever the
// level, while the number of visits follows the level, which lets the fitting shorten that column.
Block medicationsAndVisits(const VisitSummary& summary, const VisitSummaryPage::Level& level,
                           const std::vector<Source>& printed, double width) {
    const double half = (width - columnGap) / 2;
    std::vector<Block> medications;
    if (summary.medications.empty()) medications.push_back(none(half));
    for (std::size_t i = 0; i < summary.medications.size() && i < 12; ++i) {
        const auto& m = summary.medications[i];
        medications.push_back(line(m.name, doseText(m), m.lastDate, VisitSummaryPage::ref(m.source, printed), false, half));
    }
    // Signed on purpose: 5 medications give -7 and no text, where unsigned arithmetic would wrap
    // to a huge count. 15 medications give "+ 3 more in the app". The 12 here must match the
    // loop's limit.
    if (auto more = moreText(static_cast<std::ptrdiff_t>(summary.medications.size()) - 12)) {
        medications.push_back(paragraph(*more, half, 7.5));
    }
    std::vector<Block> visits;
    if (summary.encounters.empty()) visits.push_back(none(half));
    for (std::size_t i = 0; i < summary.encounters.size() && i < static_cast<std::size_t>(level.encounters); ++i) {
        const auto& e = summary.encounters[i];
        visits.push_back(line("", e.title, e.date, VisitSummaryPage::ref(e.source, printed), true, half));
    }
    const Block left = section("Medications", "current at the latest mention, past 24 months", medications, half);
    const Block right = section("Visits", "past 12 months", visits, half);
    Block row;
    row.drawing.append(left.drawing, {0, 0});
    row.drawing.append(right.drawing, {half + columnGap, 0});
    row.height = std::max(left.height, right.height);
    row.width = width;
    return row;
}

// plannedItems() has already dropped undated or partly dated entries, so the empty text also
// appears when those were the only ones.
Block planned(const VisitSummary& summary, const std::vector<Source>& printed, double width) {
    std::vector<Block> content;
    const auto items = plannedItems(summary.upcoming);
    if (items.empty()) content.push_back(paragraph("Nothing scheduled in the documents.", width, 8.5));
    for (const auto& item : items) {
        content.push_back(line("", item.title, item.date, VisitSummaryPage::ref(item.source, printed), true, width));
    }
    return section("Planned", "from the documents", content, width);
}

// Splits the condition lines in two by id. Ordinary ones are cut to the level's count and set in
// two columns; those whose id starts with "region-" follow at full width and are not cut.
Block conditions(const VisitSummaryPage& page, const VisitSummaryPage::Level& level,
                 const std::vector<Source>& printed, double width) {
    std::vector<VisitSummaryPage::ConditionLine> ordinary;
    std::vector<VisitSummaryPage::ConditionLine> regions;
    for (auto& conditionLine : page.conditionLines(level.firstNoted)) {
        (conditionLine.id.starts_with("region-") ? regions : ordinary).push_back(std::move(conditionLine));
    }
    const auto row = [&printed](const VisitSummaryPage::ConditionLine& c, double w) {
        return line(c.title, c.detail, c.date, VisitSummaryPage::ref(c.source, printed), false, w);
    };
    std::vector<Block> content;
    if (ordinary.empty() && regions.empty()) content.push_back(none(width));
    // A negative count in the level is taken as zero. With 9 ordinary lines and a level of 6, 6
    // are shown and the last 3 go to the "Also noted" paragraph if the level has extras.
    const std::size_t shown = std::min(ordinary.size(), static_cast<std::size_t>(std::max(0, level.conditions)));
    const std::vector<VisitSummaryPage::ConditionLine> kept(ordinary.begin(), ordinary.begin() + static_cast<std::ptrdiff_t>(shown));
    if (!kept.empty()) {
        content.push_back(twoColumns<VisitSummaryPage::ConditionLine>(kept, &conditionWeight, width, row));
    }
    for (const auto& region : regions) content.push_back(row(region, width));
    Block result = section("Conditions",
                           "active or suspected at the latest mention, past 36 months \u00B7 dated by the visit that "
                           "mentions them",
                           content, width);
    // The extras carry a little more space above them than the section's own gap.
    Stack stack{.gap = sectionGap};
    // The finished section is stacked as one block, so the paragraphs added below it stay outside
    // its columns.
    stack.add(result);
    if (level.extras) {
        const std::vector<VisitSummaryPage::ConditionLine> cut(ordinary.begin() + static_cast<std::ptrdiff_t>(shown), ordinary.end());
        if (auto also = alsoNotedParagraph(cut)) stack.add(paragraph(*also, width), 1);
        if (auto raised = raisedParagraph(page.summary.raised)) stack.add(paragraph(*raised, width), 2);
    }
    return stack.result;
}

// Places every result it is given; the level has no influence on this section.
Block results(const VisitSummary& summary, const std::vector<Source>& printed, double width) {
    std::vector<Block> content;
    if (summary.results.empty()) {
        content.push_back(none(width));
    } else {
        const auto row = [&printed](const VisitSummary::Result& r, double w) {
            return line(r.name, resultValueText(r), r.date, VisitSummaryPage::ref(r.source, printed), false, w);
        };
        content.push_back(twoColumns<VisitSummary::Result>(summary.results, &resultWeight, width, row));
    }
    return section("Latest key results",
                   "previous value in parentheses \u00B7 \u2691 = flagged in the document \u00B7 units converted to "
                   "one system",
                   content, width);
}

// Shows up to three studies, each a row with an optional detail below it. The level limits the
// detail's length, with a negative limit taken as zero.
Block imaging(const VisitSummary& summary, const VisitSummaryPage::Level& level, const std::vector<Source>& printed,
              double width) {
    std::vector<Block> content;
    if (summary.imaging.empty()) content.push_back(none(width));
    for (std::size_t i = 0; i < summary.imaging.size() && i < 3; ++i) {
        const auto& study = summary.imaging[i];
        // The smaller gap keeps a detail visibly attached to its own study, since section()
        // separates studies by more.
        Stack stack{.gap = 1};
        stack.add(line(study.title, "", study.date, VisitSummaryPage::ref(study.source, printed), false, width));
        if (auto detail = study.focusedDetail(static_cast<std::size_t>(std::max(0, level.imagingChars)))) {
            stack.add(paragraph(*detail, width));
        }
        content.push_back(stack.result);
    }
    return section("Imaging", "from the report or visit note", content, width);
}

Block footer(const VisitSummary& summary, const std::vector<Source>& printed, double width) {
    Stack stack{.gap = 3};
    stack.add(rule(width, 0.5, QColor(0, 0, 0, 64)));
    stack.add(headingText(QStringLiteral("Sources"), pageFont(8, QFont::DemiBold), width));
    Block sources = paragraph(sourcesParagraph(printed), width, 7);
    if (!printed.empty()) {
        // The drawn list uses bracketed numbers; the element carries a wording made for speech
        // instead. With no printed sources there is nothing to announce, so no element is added.
        sources.drawing.elements.push_back({QRectF(0, 0, width, sources.height), qt(sourcesAccessibleText(printed)), false});
    }
    stack.add(sources);
    stack.add(paragraph(disclaimerOf(summary), width, 7));
    return stack.result;
}

}  // namespace

// Works in an enlarged box: paper 612 wide at scale 0.8 is laid out 765 wide, of which 689 remain
// between the margins. Everything here is in those units until the drawing's own scale shrinks it.
// `scale` must not be zero, because the paper size is divided by it.
PageDrawing layoutPage(const VisitSummaryPage& page, PageSize paper, bool natural, double scale) {
    const VisitSummaryPage::Level& level = page.currentLevel();
    const VisitSummary& summary = page.summary;
    // One list serves the marks in the rows and the footer. Working it out separately for a
    // section could give its marks numbers that the footer does not list.
    const std::vector<Source> printed = page.printedSources(level);
    const double boxWidth = paper.width / scale;
    const double width = boxWidth - 2 * marginX;

    Stack content{.gap = level.spacing};
    content.add(header(summary, width));
    if (summary.noneProcessed) content.add(paragraph(noneProcessedNote, width));
    content.add(rule(width, 1, QColor(0, 0, 0, 179)));
    content.add(medicationsAndVisits(summary, level, printed, width));
    // Optional paragraphs are added only when they have text, because even an empty block would
    // take up a gap.
    if (auto stopped = stoppedParagraph(summary.stopped, printed)) content.add(paragraph(*stopped, width));
    if (auto supplies = suppliesParagraph(summary.supplies)) content.add(paragraph(*supplies, width));
    content.add(planned(summary, printed, width));
    content.add(conditions(page, level, printed, width));
    content.add(results(summary, printed, width));
    content.add(imaging(summary, level, printed, width));
    // The flexible space before the footer: nothing in a natural page, the rest of a finished one.
    const double bodyHeight = content.result.height + level.spacing;
    const Block foot = footer(summary, printed, width);
    const double naturalFooterY = bodyHeight + level.spacing;

    PageDrawing drawing;
    drawing.scale = natural ? 1 : scale;
    drawing.finished = !natural;
    // The natural height in both modes and in unscaled units, so for a finished page it compares
    // with height divided by scale.
    drawing.contentHeight = marginY + naturalFooterY + foot.height + marginY;
    drawing.append(content.result.drawing, {marginX, marginY});
    double footerY = naturalFooterY;
    if (natural) {
        drawing.width = boxWidth;
        drawing.height = drawing.contentHeight;
    } else {
        drawing.width = paper.width;
        drawing.height = paper.height;
        // The footer sinks to the bottom margin but never rises into the content. On paper 792
        // high at scale 1, a footer of 60 goes to 684; if the content needs it lower, it follows
        // the content.
        footerY = std::max(naturalFooterY, paper.height / scale - 2 * marginY - foot.height);
    }
    drawing.append(foot.drawing, {marginX, marginY + footerY});
    return drawing;
}

// Works on a copy so that the caller's page keeps its level. The paper height of 0 is not used,
// since a natural layout takes its height from the content.
double naturalHeight(const VisitSummaryPage& page, int level, double width) {
    VisitSummaryPage atLevel = page;
    atLevel.level = level;
    return layoutPage(atLevel, {width, 0}, true).height;
}

// Each measurement is a complete layout of the page, which makes it the costly part of a fit.
FitOutcome fitPage(const VisitSummaryPage& page, PageSize paper, const FitOptions& options) {
    return bestFit([&page](int level, double width) { return naturalHeight(page, level, width); }, paper, options);
}

}  // namespace zeltara::visitsummary
