/*
 * Folds dated rows into timeline items, one run of equal dates at a time. For each run, foldDay
 * first makes entries of the imaging rows that have no document, then merges event, document and
 * message rows into those or into one another, and last attaches the remaining rows as extras or
 * lets them stand alone. The later passes depend on the studies being at the front of the entry
 * list. Ids are given out by foldTimeline at the end, so they follow the output order.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "Zeltara/Timeline/TimelineItem.hpp"
#include "Zeltara/Timeline/TitleWords.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::timeline {
namespace {

bool isEntryKind(std::string_view kind) { return kind == "event" || kind == "document" || kind == "message"; }

bool isActivityKind(std::string_view kind) {
    static constexpr std::array<std::string_view, 11> kinds{"event",     "document",  "result",    "collection",
                                                            "imaging",   "procedure", "visit",     "report",
                                                            "admission", "discharge", "vaccination"};
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The word shown before an attached row's title.
std::string_view kindLabel(std::string_view kind) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> labels{{
        {"visit", "visit"},
        {"report", "report"},
        {"collection", "sample taken"},
        {"result", "result"},
        {"imaging", "imaging"},
        {"procedure", "procedure"},
        {"diagnosis", "diagnosis"},
        {"prescription", "prescription"},
        {"referral", "referral"},
        {"admission", "admission"},
        {"discharge", "discharge"},
        {"vaccination", "vaccination"},
        {"follow_up_planned", "planned"},
        {"other", "note"},
    }};
    for (const auto& [key, label] : labels) {
        if (key == kind) return label;
    }
    return kind;
}

std::size_t length(const std::optional<std::string>& text) { return text ? zelt::text::graphemeCount(*text) : 0; }

// The title, or a stand-in when it has none.
std::string titleOr(const DatedRow& row, std::string_view fallback) {
    return row.title ? *row.title : std::string(fallback);
}

// True when both titles name the same modality: MRI, X-ray, CT or ultrasound. A row titled with
// "ray", "xray" or "radiograph" matches a study whose words include "ray".
bool sameImagingModality(const DatedRow& row, const WordSet& rowWords, const DatedRow& study,
                         const WordSet& studyWords) {
    if (rowWords.count("mri") && studyWords.count("mri")) return true;
    if ((rowWords.count("ray") || rowWords.count("xray") || rowWords.count("radiograph")) && studyWords.count("ray"))
        return true;
    if (titleWords(row.title, true).count("ct") && titleWords(study.title, true).count("ct")) return true;
    return rowWords.count("ultrasound") && studyWords.count("ultrasound");
}

bool equivalent(const TimelineExtra& next, const TimelineExtra& kept) {
    // Extras that open different pages or documents are kept apart even when their labels are the
    // same.
    if (next.docId != kept.docId || next.page != kept.page) return false;
    if (next.label == kept.label) return true;
    const WordSet a = titleWords(next.label);
    const WordSet b = titleWords(kept.label);
    // Without words the subset test below would hold trivially, 0 == 0, and merge unrelated
    // labels.
    if (a.empty() || b.empty()) return false;
    // One label's words are all in the other's: {knee, mri} and {knee, left, mri} share 2 words,
    // which is the smaller size.
    if (commonCount(a, b) == std::min(a.size(), b.size())) return true;
    return similarWords(a, b);
}

// Keeps one of each group of equivalent extras: the one with the longest label, in the place
// of the first.
std::vector<TimelineExtra> cleaned(std::vector<TimelineExtra> extras) {
    std::vector<TimelineExtra> kept;
    for (auto& extra : extras) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return equivalent(extra, k); });
        if (same == kept.end()) {
            kept.push_back(std::move(extra));
        } else if (zelt::text::graphemeCount(extra.label) > zelt::text::graphemeCount(same->label)) {
            *same = std::move(extra);
        }
    }
    return kept;
}

struct Entry {
    DatedRow row;
    WordSet words;
    std::vector<TimelineExtra> extras;
};

TimelineExtra extraOf(const DatedRow& row, std::string label) { return {std::move(label), row.docId, row.page}; }

// Folds the rows of one day.
void foldDay(std::vector<const DatedRow*> const& day, std::string_view today, std::vector<TimelineItem>& out) {
    std::vector<Entry> entries;
    std::vector<const DatedRow*> standalone;

    for (const DatedRow* row : day) {
        if (row->kindText() == "imaging" && !row->docId) entries.push_back({*row, titleWords(row->title), {}});
    }
    // Entries before this index are studies and those from it on are not. The pass below only
    // appends, so the boundary holds.
    const std::size_t studies = entries.size();

    for (const DatedRow* row : day) {
        if (!isEntryKind(row->kindText())) continue;
        WordSet words = titleWords(row->title);
        const auto study = std::find_if(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(studies),
                                        [&](const Entry& e) { return sameImagingModality(*row, words, e.row, e.words); });
        if (study != entries.begin() + static_cast<std::ptrdiff_t>(studies)) {
            study->extras.push_back(extraOf(*row, titleOr(*row, "report")));
            continue;
        }
        // Computed anew for each row, because a push_back at the end of the loop may reallocate
        // the vector.
        const auto others = entries.begin() + static_cast<std::ptrdiff_t>(studies);
        const auto similar =
            std::find_if(others, entries.end(), [&](const Entry& e) { return similarWords(e.words, words); });
        if (similar != entries.end()) {
            // A similar title in the same document is a plain repeat and is dropped; one from
            // another document leaves a chip naming it.
            if (similar->row.docId != row->docId) {
                similar->extras.push_back(
                    extraOf(*row, "also in: " + (row->docTitle ? *row->docTitle : std::string("another document"))));
            }
            continue;
        }
        if (row->docId && row->page) {
            // Pages at most one apart in one document count as the same visit: 4 and 5 fold, 4 and
            // 6 don't. An entry without a page reads as -9, too far from any page numbered from 0
            // up to match.
            const auto near = std::find_if(others, entries.end(), [&](const Entry& e) {
                return e.row.docId == row->docId && std::llabs(e.row.page.value_or(-9) - *row->page) <= 1 &&
                       isEntryKind(e.row.kindText());
            });
            if (near != entries.end()) {
                // The longer title stands for the visit; on a tie the row already there keeps its
                // place.
                if (length(near->row.title) >= length(row->title)) {
                    near->extras.push_back(extraOf(*row, titleOr(*row, "same visit")));
                } else {
                    // Built before near->row is overwritten, because it needs the old title and
                    // page.
                    TimelineExtra former{titleOr(near->row, "same visit"), row->docId, near->row.page};
                    near->row = *row;
                    near->words = std::move(words);
                    near->extras.push_back(std::move(former));
                }
                continue;
            }
        }
        entries.push_back({*row, std::move(words), {}});
    }

    // Looks at the whole day, including rows already merged or dropped above.
    const bool activity = std::any_of(day.begin(), day.end(), [](const DatedRow* r) { return isActivityKind(r->kindText()); });

    for (const DatedRow* row : day) {
        const std::string& kind = row->kindText();
        // These rows were dealt with in the two passes above.
        if (isEntryKind(kind) || (kind == "imaging" && !row->docId)) continue;
        if (kind == "apple_health") {
            standalone.push_back(row);
            continue;
        }
        if (kind == "follow_up_planned" && row->dateText() < today && activity) continue;
        if (kind == "imaging" && studies > 0) {
            // The front entry is a study, since studies were added first and there is at least
            // one.
            entries.front().extras.push_back(extraOf(*row, titleOr(*row, "imaging")));
            continue;
        }
        // Pointers into entries stay valid here, because this pass no longer adds entries.
        Entry* chosen = nullptr;
        Entry* first = nullptr;
        if (row->docId) {
            for (Entry& entry : entries) {
                if (entry.row.docId != row->docId) continue;
                if (!first) first = &entry;
                if (!row->page) break;
                const std::int64_t page = entry.row.page.value_or(0);
                // Takes the entry with the highest page not after the row's own. With entries on
                // pages 2 and 5, a row on page 4 goes to the first and one on page 6 to the
                // second; a row on page 1 falls back to the document's first entry.
                if (page <= *row->page && (!chosen || page > chosen->row.page.value_or(0))) chosen = &entry;
            }
        }
        if (!first) {
            standalone.push_back(row);
            continue;
        }
        if (!chosen) chosen = first;
        std::string label(kindLabel(kind));
        if (row->title && !row->title->empty()) label += ": " + *row->title;
        chosen->extras.push_back(extraOf(*row, std::move(label)));
    }

    // Standalone rows come before the day's entries. The id 0 is a placeholder until foldTimeline
    // numbers the whole list.
    for (const DatedRow* row : standalone) out.push_back({0, *row, {}});
    for (Entry& entry : entries) out.push_back({0, std::move(entry.row), cleaned(std::move(entry.extras))});
}

}  // namespace

std::vector<TimelineItem> foldTimeline(const std::vector<DatedRow>& rows, std::string_view today) {
    std::vector<TimelineItem> items;
    std::vector<const DatedRow*> day;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        day.push_back(&rows[i]);
        // Only neighbouring rows are compared, so unsorted input would split a day into several
        // runs. Rows without a date compare equal and form a run of their own.
        if (i + 1 == rows.size() || rows[i + 1].date != rows[i].date) {
            foldDay(day, today, items);
            day.clear();
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) items[i].id = static_cast<std::int64_t>(i);
    return items;
}

}  // namespace zeltara::timeline
