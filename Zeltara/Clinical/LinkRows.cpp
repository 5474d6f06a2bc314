/*
 * Turns a mention, a dose entry or a vaccination into the one row shape that `LinkRowList` paints.
 * The wording comes mostly from the plain text functions, while order, text style, colours and
 * chips are chosen here. Whether a row opens depends on a document id being present, since without
 * one there is nothing to go to.
 */
#include "Zeltara/Clinical/LinkRows.hpp"

#include "Zeltara/Clinical/ClinicalTexts.hpp"
#include "Zeltara/Clinical/DoseHistoryTexts.hpp"
#include "Zeltara/Clinical/VaccinationRules.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {

LinkRow mentionLinkRow(const MentionRow& mention) {
    LinkRow row;
    row.date = qt(Fmt::date(mention.date));
    // Info made up only of spaces and middle dots adds no line, so the row then begins with the
    // onset or the source.
    if (const auto info = mentionInfoLine(mention.info)) row.lines.push_back({qt(*info)});
    if (mention.onset) {
        row.lines.push_back({qt("onset stated as " + Fmt::date(mention.onset)), TextStyle::caption, SystemColor::secondaryText});
    }
    std::string source = mention.title;
    // Page 3 gives the title followed by " · p.3"; the painted line and the accessible text share
    // this string.
    if (mention.page) source += " · p." + std::to_string(*mention.page);
    LinkLine sourceLine{qt(source), TextStyle::caption, SystemColor::accent};
    sourceLine.sourceDot = true;
    row.lines.push_back(std::move(sourceLine));
    row.accessibleText = row.date + QStringLiteral(", ") + qt(mention.info) + QStringLiteral(", ") + qt(source);
    row.opens = mention.docID.has_value();
    return row;
}

LinkRow doseLinkRow(const zelt::Clinical::DoseEntry& entry) {
    LinkRow row;
    row.date = qt(Fmt::date(entry.date));
    LinkLine dose{qt(doseText(entry)), TextStyle::body, SystemColor::text, QFont::Medium};
    if (const auto chip = doseStatusChip(entry)) dose.chip = LinkChip{qt(chip->text), chip->color};
    row.lines.push_back(std::move(dose));
    row.lines.push_back({qt(productLine(entry)), TextStyle::caption, SystemColor::secondaryText});
    row.accessibleText = qt(doseAccessibility(entry));
    row.opens = entry.source.docID.has_value();
    return row;
}

LinkRow vaccinationLinkRow(const zelt::Clinical::Vaccination& entry) {
    LinkRow row;
    row.date = qt(Fmt::date(entry.date));
    row.leadingChip = entry.given ? LinkChip{QStringLiteral("given"), SystemColor::green}
                                  : LinkChip{QStringLiteral("planned or due"), SystemColor::orange};
    row.lines.push_back({qt(entry.detail)});
    row.lines.push_back({qt(sourceTitles(entry)), TextStyle::caption, SystemColor::accent});
    row.accessibleText = qt(vaccinationAccessibility(entry));
    // The emptiness test has to come first, because `front()` on an empty list is undefined. Only
    // the first source counts: an id on a later one does not make the row open.
    row.opens = !entry.sources.empty() && entry.sources.front().docID.has_value();
    return row;
}

}  // namespace zeltara::clinical
