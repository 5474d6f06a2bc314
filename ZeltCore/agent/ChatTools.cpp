/*
 * Answers the model's lookups in the library's database with plain text, over a connection of its
 * own that refuses writes. runSQL runs a SELECT under a time limit, search tries up to three
 * readings of a query, and readPages returns a document's transcribed pages. A DatabaseError from
 * these reads is turned into text the model can act on instead of being thrown. Output is capped
 * in rows or graphemes, with a note where something was cut.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <atomic>
#include <set>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "ZeltCore/agent/ToolText.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/SearchQuery.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

// The notes that runSQL writes state the row limit as a literal 200, so a change here needs one
// there.
constexpr std::size_t maximumRows = 200;
constexpr std::size_t maximumCell = 400;
constexpr std::size_t maximumQueryText = 24000;
constexpr std::size_t maximumPageText = 30000;
// A statement of the model's may build values of up to 1 GB (hex(randomblob(…))); none it
// needs comes near this, and a page's text stays far below it.
constexpr int maximumValueBytes = 16 << 20;

const char* const notSelect = "Error: only SELECT queries are allowed.";

// Snippets come from column 3 of the index, counted from 0, with hits in brackets and at most 24
// tokens. Ordering by rank puts the best match first. The two parameters are the match expression
// and the row limit.
const char* const searchStatement =
    "SELECT s.doc_id, d.doc_date, d.title, d.about_other, s.page, s.lang, snippet(search, 3, '[', ']', '…', 24) AS snip\n"
    "  FROM search s JOIN documents d ON d.id = s.doc_id\n"
    " WHERE search MATCH ? AND d.status NOT IN ('ignored', 'duplicate') ORDER BY rank LIMIT ?";

// Why a statement was ended early, as told by its interrupt test.
struct Ending {
    std::atomic<bool> timedOut{false};
    std::atomic<bool> stopped{false};
};

std::string cellForLine(const SQLValue& value) {
    const std::optional<std::string> text = textOf(value);
    if (!text) return "NULL";
    // Only the characters that can be shown are worked on, however long the value.
    std::string cell = text::replaceAll(toolText::oneLine(text::graphemePrefix(*text, maximumCell + 1)), "\t", " ");
    // One grapheme more than the limit was taken above, so the count shows whether anything was
    // cut: of 500 letters 401 are taken, and 400 plus "…" remain, while a value of exactly 400
    // stays whole. Tabs became spaces because a tab separates the cells.
    if (text::graphemeCount(cell) > maximumCell) cell = text::graphemePrefix(cell, maximumCell) + "…";
    return cell;
}

// The any-word match expression: every word quoted as a prefix, joined by OR.
std::string anyWord(const std::string& query) {
    std::vector<std::string> terms;
    for (const std::string& word : text::splitRuns(query, [](char32_t c) { return !u_isUWhiteSpace(UChar32(c)); })) {
        // Quoting makes the full-text syntax take a word literally; quotation marks inside it are
        // removed, as they would end the string. The words iron low become "iron"* OR "low"*.
        terms.push_back("\"" + text::replaceAll(word, "\"", "") + "\"*");
    }
    return text::join(terms, " OR ");
}

}  // namespace

ChatTools::ChatTools(const Library& library, Options options)
    : db_(std::make_unique<Database>(library.paths().databasePath(), true)), options_(options) {
    // With query_only on, SQLite refuses statements that would change the database, whatever SQL
    // reaches this connection.
    db_->execute("PRAGMA query_only = ON;");
    db_->limitValueLength(maximumValueBytes);
}

ChatTools::~ChatTools() = default;

// The time starts running at this call, not at the first test, so call it just before the work it
// limits. The returned test is also true once `stop` is requested.
std::function<bool()> ChatTools::deadline(std::stop_token stop) const {
    const auto end = std::chrono::steady_clock::now() + options_.queryTimeLimit;
    return [end, stop = std::move(stop)] { return stop.stop_requested() || std::chrono::steady_clock::now() >= end; };
}

std::string ChatTools::runSQL(const std::string& sql, std::stop_token stop) {
    // Text that is not accepted as a SELECT is refused here, before the database sees it.
    const std::optional<std::string> statement = toolText::selectStatement(sql);
    if (!statement) return notSelect;

    Ending ending;
    const std::function<bool()> expired = deadline(stop);
    const std::function<bool()> interrupt = [&] {
        // Stop is asked about first, because the deadline test is true for both endings and cannot
        // tell which it was.
        if (stop.stop_requested()) {
            ending.stopped = true;
            return true;
        }
        if (expired()) {
            ending.timedOut = true;
            return true;
        }
        return false;
    };

    std::string out;
    std::size_t length = 0;  // of `out`, in graphemes
    std::size_t total = 0;
    bool truncated = false;
    try {
        db_->each(
            *statement, {},
            [&](const std::vector<std::string>& columns, const Row& row) {
                // Header and cells go by position, so repeated column names keep every column.
                if (total == 0) {
                    out = text::join(columns, "\t") + "\n";
                    length = text::graphemeCount(out);
                }
                ++total;
                // Reading goes on past the limits so that the total is exact: 250 short rows give
                // 200 lines and a note naming 250. The time limit still applies to this counting.
                if (total > maximumRows || truncated) return true;  // only counted
                std::vector<std::string> cells;
                cells.reserve(row.values.size());
                for (const SQLValue& value : row.values) cells.push_back(cellForLine(value));
                const std::string line = text::join(cells, "\t") + "\n";
                out += line;
                length += text::graphemeCount(line);
                // Tested after the line was added, so the output may pass the limit by part of one
                // line but does not break off inside it.
                if (length > maximumQueryText) {
                    out += "… (output truncated)\n";
                    truncated = true;
                }
                return true;
            },
            interrupt);
    } catch (const DatabaseError& error) {
        // An interrupted statement arrives as a DatabaseError like any other, so the flags are
        // looked at before it is reported as an SQL error.
        if (ending.stopped) return "Error: the query was stopped because the user pressed Stop.";
        if (ending.timedOut)
            return "Error: the query ran longer than " +
                   numbers::shortestTrimmed(std::chrono::duration<double>(options_.queryTimeLimit).count()) +
                   " seconds and was ended. Make it simpler: add LIMIT, aggregate, or bound any recursion.";
        return "SQL error: " + error.errorDescription();
    }
    if (total == 0) return "(0 rows)";
    if (total > maximumRows)
        out += "… (" + numbers::integer(static_cast<std::int64_t>(total)) +
               " rows total; showing 200 — add LIMIT/aggregation)\n";
    return out;
}

// Tries the query as the model wrote it, then as SearchQuery rewrites it, then as any of its words
// by prefix. The first attempt that finds something ends the search, so looser matches do not mix
// with exact ones.
std::string ChatTools::search(const std::string& query, std::int64_t limit) {
    // An expression the full-text syntax refuses (SQLite's plain error: its syntax, a column it
    // names) moves on to the next attempt; a read that failed (damage, the disk, a busy or moved
    // database) is told as one, never as "no matches".
    constexpr int refusedByTheStatement = 1;  // SQLITE_ERROR
    std::optional<std::string> failure;
    const auto attempt = [&](const std::string& expression) -> std::vector<Row> {
        // After a real read failure the later attempts are skipped, so the first failure is the
        // one reported.
        if (failure) return {};
        try {
            return db_->query(searchStatement, {expression, limit});
        } catch (const DatabaseError& error) {
            // The low byte of an SQLite code is its primary code. An extended read error such as
            // 266 gives 10, which is not 1 and so counts as a failure.
            if ((error.code() & 0xFF) != refusedByTheStatement) failure = error.errorDescription();
            return {};
        }
    };
    std::vector<Row> rows = attempt(query);
    if (rows.empty()) rows = attempt(SearchQuery::fts(query));
    if (rows.empty()) rows = attempt(anyWord(query));
    // Must come before the test for no rows, as a failed read leaves the rows empty as well.
    if (failure) return toolText::readFailure(*failure);
    if (rows.empty()) return "No matches. Try other words, Slovak terms, or prefixes with *.";

    std::vector<std::string> blocks;
    blocks.reserve(rows.size());
    for (const Row& row : rows) {
        std::string block = "doc_id=" + row.string("doc_id").value_or("") + " | date=" +
                            row.string("doc_date").value_or("?") + " | ";
        // The mark stands in each block about someone else, so the model sees it beside the
        // snippet it applies to.
        if (!row["about_other"].isNull()) block += "ANOTHER PERSON'S RECORD (not the user's) | ";
        block += row.string("title").value_or("") + " | page=" + row.string("page").value_or("0") +
                 " | lang=" + row.string("lang").value_or("") + "\n  " +
                 toolText::oneLine(row.string("snip").value_or(""));
        blocks.push_back(std::move(block));
    }
    return text::join(blocks, "\n");
}

// Wraps pagesText so that a failure in either of its two reads is told as text.
std::string ChatTools::readPages(const std::string& id, const std::vector<std::int64_t>& pages,
                                 const std::string& language) {
    try {
        return pagesText(id, pages, language);
    } catch (const DatabaseError& error) {
        return toolText::readFailure(error.errorDescription());
    }
}

// An empty `pages` means the whole document. Requested numbers that do not exist are passed over,
// so asking only for those returns just the heading.
std::string ChatTools::pagesText(const std::string& id, const std::vector<std::int64_t>& pages,
                                 const std::string& language) {
    const std::vector<Row> found =
        db_->query("SELECT title, path, doc_date, page_count, about_other FROM documents WHERE id = ?", {id});
    if (found.empty()) return "No document with id " + id + ".";
    const Row& document = found.front();
    std::string out = "Document " + id + ": " + document.string("title").value_or("") + " — " +
                      document.string("path").value_or("") + " — date " + document.string("doc_date").value_or("?") +
                      " — " + document.string("page_count").value_or("0") + " pages\n";
    // The warning goes ahead of the pages, so cutting long text cannot remove it.
    if (const std::optional<std::string> other = document.string("about_other"))
        out += "NOTE: this document is ANOTHER PERSON'S record, not the user's (" + *other +
               "). Do not present anything in it as the user's own health information.\n";

    const std::vector<Row> rows =
        db_->query("SELECT page, language, text_original, text_en FROM pages WHERE doc_id = ? ORDER BY page", {id});
    if (rows.empty()) return out + "(This document has not been transcribed yet.)";

    // A set ignores repeated numbers, and the pages come in the query's order, not the order
    // requested: 5, 2, 2 gives page 2 and then page 5.
    const std::set<std::int64_t> wanted(pages.begin(), pages.end());
    std::size_t length = text::graphemeCount(out);
    for (const Row& row : rows) {
        const std::int64_t number = row.integer("page").value_or(0);
        if (!wanted.empty() && !wanted.contains(number)) continue;
        const std::string original = row.string("text_original").value_or("");
        const std::optional<std::string> english = row.string("text_en");
        std::string page = "\n=== Page " + numbers::integer(number) + " (original language: " +
                           row.string("language").value_or("?") + ") ===\n";
        // Any value other than "original" and "both" means English. A page without a translation
        // shows its original, and "both" then leaves out the two labels.
        if (language == "original") {
            page += original;
        } else if (language == "both") {
            page += english ? "[English]\n" + *english + "\n\n[Original]\n" + original : original;
        } else {
            page += english.value_or(original);
        }
        page += "\n";
        out += page;
        length += text::graphemeCount(page);
        // The page that passes the limit is kept whole and ends the output, so even a single very
        // long page is returned in full.
        if (length > maximumPageText) return out + "\n… (truncated; request specific pages)\n";
    }
    return out;
}

}  // namespace zelt
