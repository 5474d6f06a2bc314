#pragma once

// The search screen's rules that are text: when a query searches, which face the empty state
// shows and what it says, the summary line, a hit's place, kind and accessibility label, and
// the question handed to the assistant. Plain functions without Qt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "ZeltCore/library/DocumentSearch.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

namespace zeltara::searchTexts {

// A query searches as it is typed from two characters (as the user sees them) on; Return
// searches a one-character query too.
bool searchesAsTyped(std::string_view query);

// The empty state's face: the introduction while the query is too short to search, else the
// no-match message; a search that could not read the index says so instead (failed).
enum class Face { introduction, noMatch, failed };
Face face(std::string_view query);

inline constexpr std::string_view introductionTitle = "Search your records";
inline constexpr std::string_view introductionText =
    "Searches the OCR text in its original language, the English translations, titles, summaries, tags and notes. "
    "Accents are optional, and word beginnings match (\u201Cchol\u201D finds cholesterol).";
inline constexpr std::string_view placeholder =
    "Search all records \u2014 Slovak or English, accents optional (e.g. cholesterol, knee, metformin)";

std::string noMatchTitle(std::string_view query);
// "Could not search for “query”": a search whose read failed, which is no answer.
std::string failedTitle(std::string_view query);
std::string noMatchDescription(std::string_view language);
// "Search All Text" is offered while a language filter hides hits.
bool offersAllText(std::string_view language);

// The pages the groups' hits fall on, each (document, page) once: a page that matches in its
// original language and in its translation is one page, and a document's own texts (its title
// and summary) count as a page only where no page of it matches.
std::size_t matchingPages(const std::vector<zelt::DocumentSearch::Group>& groups);

// "12 matching pages in 1 document"; "+" after the count when the search hit its limit.
std::string summary(std::size_t pages, std::size_t resultRows, std::size_t documents);

// "title" for a document's own texts (page 0), else "p.4".
std::string place(std::int64_t page);

struct Kind {
    std::string text;
    SystemColor color;
    bool operator==(const Kind&) const = default;
};
// The chip naming a hit's kind of text: "English", "summary", or the original language's name.
Kind kind(std::string_view lang);

// What a hit reads out: the document's title, its place and the snippet without the markers.
std::string accessibilityLabel(std::string_view title, std::int64_t page, std::string_view snippet);

std::string assistantQuestion(std::string_view query);
std::string assistantButton(std::string_view query);

}  // namespace zeltara::searchTexts
