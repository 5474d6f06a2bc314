#pragma once

// The search screen's full-text search: the statement it runs on a read-only connection, the
// typed hits, the language filter and the grouping of hits by document. Plain functions over
// values; `hits` uses the connection it is given and nothing else, so it runs on any thread
// that may use that connection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {
class Database;
}

namespace zelt::DocumentSearch {

// Matches are wrapped in two private-use characters: « and » are ordinary punctuation in the
// user's languages, so they cannot mark anything. The shared snippet renderer reads these.
inline constexpr std::string_view openMarker = "\uE000";
inline constexpr std::string_view closeMarker = "\uE001";

// At most this many hits per search, best first.
inline constexpr std::size_t limit = 200;

// Documents marked ignored or duplicate never appear; nor do missing ones, whose pages stay
// indexed although the Documents screen no longer lists them.
extern const std::string_view statement;

// One row of the statement: a page text, translation or the document's own texts.
struct Hit {
    std::optional<std::string> docId;
    std::int64_t page = 0;  // 0 for the row of the document's own texts
    std::string lang;       // "meta", "en", or the code of the page's original language
    std::optional<std::string> title;
    std::optional<std::string> filename;
    std::optional<std::string> docDate;
    std::optional<std::string> docLang;
    std::string snippet;  // matches between openMarker and closeMarker

    bool operator==(const Hit&) const = default;
};

// One document of the result list with its hits in rank order.
struct Group {
    std::string id;
    std::string title;                  // empty when the document has none
    std::optional<std::string> date;    // the document's (possibly partial) date
    std::string filename;               // empty when the row has none
    std::vector<Hit> hits;

    bool operator==(const Group&) const = default;
};

// Runs the statement for what the user typed. Only a text that gives no match expression (only
// quotes and blanks) gives no hits unasked; a statement that fails throws its DatabaseError (an
// interrupted one too, so a superseded search is dropped): a search that could not read the
// index is no answer, and never "no matches".
std::vector<Hit> hits(Database& db, std::string_view typed);

// The language filter: "all" keeps every hit; "en" the English texts only (never the
// document's own texts); any other value the original-language texts and the document's own
// texts, and English texts of documents written in English.
std::vector<Hit> shown(const std::vector<Hit>& hits, std::string_view language);

// Hits grouped by document, the documents in the order of their best hit, each group's hits in
// rank order; a hit without a document is left out.
std::vector<Group> group(const std::vector<Hit>& hits);

}  // namespace zelt::DocumentSearch
