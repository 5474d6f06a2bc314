/*
 * Decides when a query is long enough to search and builds the texts around the results, from the
 * empty state's messages to the summary line and the question for the assistant. The functions
 * keep no state: each works from its arguments alone, and the screen passes in the query, the
 * language and the grouped hits.
 */
#include "Zeltara/Search/SearchTexts.hpp"

#include <set>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::searchTexts {

// Counts graphemes, not bytes: "č" takes two bytes in UTF-8 but is one character, so it waits for
// Return, while "ab" searches at once.
bool searchesAsTyped(std::string_view query) { return zelt::text::graphemeCount(query) >= 2; }

Face face(std::string_view query) { return searchesAsTyped(query) ? Face::noMatch : Face::introduction; }

std::string noMatchTitle(std::string_view query) { return "No matches for \u201C" + std::string(query) + "\u201D"; }

std::string failedTitle(std::string_view query) {
    return "Could not search for \u201C" + std::string(query) + "\u201D";
}

std::string noMatchDescription(std::string_view language) {
    if (language == "all") return "Try another spelling, the Slovak or English word, or fewer words.";
    return std::string("Nothing in the ") + (language == "en" ? "English" : "original-language") +
           " text. Try \u201CAll text\u201D.";
}

bool offersAllText(std::string_view language) { return language != "all"; }

std::size_t matchingPages(const std::vector<zelt::DocumentSearch::Group>& groups) {
    std::size_t count = 0;
    for (const zelt::DocumentSearch::Group& group : groups) {
        // A fresh set for each document, so page 3 of two documents counts twice. Hits on pages 3,
        // 3 and 0 of one document give 1, hits on 3 and 5 give 2, and a lone hit on page 0 gives
        // 1.
        std::set<std::int64_t> pages;
        for (const zelt::DocumentSearch::Hit& hit : group.hits) {
            if (hit.page > 0) pages.insert(hit.page);
        }
        // A document found by its title or summary alone still holds one match to open.
        count += pages.empty() && !group.hits.empty() ? 1 : pages.size();
    }
    return count;
}

std::string summary(std::size_t pages, std::size_t resultRows, std::size_t documents) {
    std::string text = zelt::numbers::integer(static_cast<std::int64_t>(pages));
    // Compares the rows, not the pages: several rows can fall on one page, so the page count may
    // lie well below the limit although the search was cut off.
    if (resultRows == zelt::DocumentSearch::limit) text += "+";
    text += " " + zelt::text::plural(static_cast<std::int64_t>(pages), "matching page");
    text += " in " + zelt::text::counted(static_cast<std::int64_t>(documents), "document");
    return text;
}

std::string place(std::int64_t page) {
    return page < 1 ? "title" : "p." + zelt::numbers::integer(page);
}

Kind kind(std::string_view lang) {
    if (lang == "en") return {"English", SystemColor::blue};
    if (lang == "meta") return {"summary", SystemColor::secondaryText};
    return {Fmt::language(std::string(lang)), SystemColor::purple};
}

std::string accessibilityLabel(std::string_view title, std::int64_t page, std::string_view snippet) {
    std::string plain;
    plain.reserve(snippet.size());
    // Skips a whole marker where one starts and otherwise copies a single byte. Characters of
    // several bytes come through intact because their bytes are copied in order.
    for (std::size_t i = 0; i < snippet.size();) {
        if (snippet.substr(i).starts_with(zelt::DocumentSearch::openMarker)) {
            i += zelt::DocumentSearch::openMarker.size();
        } else if (snippet.substr(i).starts_with(zelt::DocumentSearch::closeMarker)) {
            i += zelt::DocumentSearch::closeMarker.size();
        } else {
            plain += snippet[i++];
        }
    }
    const std::string where = page < 1 ? "title or summary" : "page " + zelt::numbers::integer(page);
    return std::string(title) + ", " + where + ": " + plain;
}

std::string assistantQuestion(std::string_view query) {
    return "What do my records say about " + std::string(query) + "?";
}

std::string assistantButton(std::string_view query) {
    return "Ask the assistant about \u201C" + std::string(query) + "\u201D";
}

}  // namespace zeltara::searchTexts
