/*
 * Groups the diagnosis rows of the documents into conditions. conditions() turns each row into a
 * Raw, sorts these newest first and puts each into the first group that matches() accepts, or into
 * a new one; buildCondition() then sums up every group, and the results are sorted for display.
 * Groups hold pointers into the vector of Raw rows, so that vector must not change once grouping
 * has begun. The order of the rows affects the outcome, because a group's words and codes change
 * as rows join it.
 */
#include "ZeltCore/clinical/ConditionList.hpp"

#include <algorithm>
#include <cstdint>

#include "ZeltCore/clinical/ClinicalText.hpp"
#include "ZeltCore/clinical/ConditionWords.hpp"
#include "ZeltCore/clinical/VisitDates.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {
namespace {

// Rows of documents with about_other set or the status 'missing' are left out. A NULL status is
// left out too, since comparing NULL with <> is not true in SQL.
constexpr std::string_view conditionsSQL =
    "SELECT c.id, c.name, c.name_original, c.icd10, c.status, c.date, c.doc_id, c.page, d.title, d.path, d.doc_date\n"
    "  FROM conditions c JOIN documents d ON d.id = c.doc_id WHERE d.about_other IS NULL AND d.status <> 'missing'";

// Windows of the list: recent mentions name a condition, and only they make it active.
constexpr int windowMonths = 36;

// One condition row. Compared texts are held in canonical composition, so that plain
// string order is code-point order after normalisation.
struct Raw {
    Row row;
    std::int64_t rowID = 0;
    std::string name;
    std::optional<std::string> ownDate;
    std::optional<std::string> code;  // cleaned
    std::optional<std::string> docID;
    bool fromMessage = false;
    // The visit date for the page, else the document's date, else the row's own date. Empty when
    // there is none, which sorts after all dated rows.
    std::string mentioned;
};

// The items keep the newest-first order of the sorted rows, so front() is the newest mention; a
// group starts with one item and is never empty. Every member's code is gathered, so a later row
// can join through any of them.
struct Group {
    std::set<std::string> tokens;
    std::set<std::string> icd;
    std::vector<const Raw*> items;
};

std::optional<std::string> normalized(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return text::nfc(*value);
}

// E-mails that the mail import saved as text files in the "Mail" folder.
bool isMessage(const std::optional<std::string>& path) {
    // The folder name must match in case, the file ending need not.
    return path && path->starts_with("Mail/") && text::lower(*path).ends_with(".txt");
}

std::string withoutParentheses(std::string_view name) {
    // The spaces before the bracket go with it, so "Asthma (mild)" becomes "Asthma".
    static const text::Regex parenthesised(R"(\s*\([^)]*\))");
    return parenthesised.replaceAll(name, "");
}

// Equal lengths are settled by string order, so the result does not depend on the order of the
// candidates. An empty list gives nothing.
std::optional<std::string> shortestName(const std::vector<std::string>& candidates) {
    std::optional<std::string> best;
    std::size_t bestLength = 0;
    for (const auto& candidate : candidates) {
        const std::size_t length = text::graphemeCount(candidate);
        if (!best || length < bestLength || (length == bestLength && candidate < *best)) {
            best = candidate;
            bestLength = length;
        }
    }
    return best;
}

// A shared code decides first, even over opposite sides. Without one, opposite sides or an empty
// word set rule out a match; after that a large overlap, full containment of the smaller set, or
// one long shared word is enough.
bool matches(const Group& group, const std::set<std::string>& words, const std::optional<std::string>& code) {
    if (code && group.icd.contains(*code)) return true;
    const bool sideClash = (group.tokens.contains("left") && words.contains("right")) ||
                           (group.tokens.contains("right") && words.contains("left"));
    if (sideClash || words.empty() || group.tokens.empty()) return false;
    std::size_t shared = 0;
    for (const auto& word : words) shared += group.tokens.contains(word) ? 1 : 0;
    const std::size_t unionSize = words.size() + group.tokens.size() - shared;
    const std::size_t smaller = std::min(words.size(), group.tokens.size());
    // Three shared words of sets with three and four give 3 / (3 + 4 - 3) = 0.75, a match. Two
    // shared of two and three give 0.67 and pass only by the next rule. Both sets have words here,
    // so the divisor is not zero.
    if (static_cast<double>(shared) / static_cast<double>(unionSize) >= 0.7) return true;
    if (shared == smaller && shared > 1) return true;
    if (shared == 1 && smaller == 1) {
        const auto& larger = words.size() >= group.tokens.size() ? words : group.tokens;
        const auto& single = words.size() < group.tokens.size() ? words : group.tokens;
        const std::string& word = *single.begin();
        // Words are cut to 8 characters, so only one that fills the whole length may join two
        // names alone. "Hypertension" thus stays apart from "Pulmonary hypertension", because
        // "pulmonar" marks a different kind.
        if (text::graphemeCount(word) <= 7) return false;
        return std::none_of(differentKind().begin(), differentKind().end(),
                            [&](const std::string& kind) { return larger.contains(kind); });
    }
    return false;
}

// A stated date earlier than the mention that is not just a coarser form of it.
std::optional<std::string> onsetOf(const Raw& item) {
    if (item.fromMessage || !item.ownDate || item.ownDate->empty() || item.mentioned.empty()) return std::nullopt;
    // For a mention of "2023-04-09", a stated "2019" is an onset, while "2023" is a prefix of the
    // mention and is not.
    if (*item.ownDate < item.mentioned && !item.mentioned.starts_with(*item.ownDate)) return item.ownDate;
    return std::nullopt;
}

// Needs the items newest first. todayCutoff decides activity, whereas the window for naming is
// counted back from the group's own newest mention, so a long-past condition is still named by its
// latest years.
Condition buildCondition(const Group& group, const std::string& todayCutoff, Date today) {
    const Raw& newest = *group.items.front();
    Condition condition;

    for (const Raw* item : group.items) {
        if (std::find(condition.names.begin(), condition.names.end(), item->name) == condition.names.end()) {
            condition.names.push_back(item->name);
        }
    }

    // Naming prefers what recent documents say over what messages say.
    const Date reference = day(newest.mentioned).value_or(today);
    const std::string groupCutoff = calendar::monthsBefore(windowMonths, reference);
    std::vector<const Raw*> recent;
    for (const Raw* item : group.items) {
        if (item->mentioned >= groupCutoff) recent.push_back(item);
    }
    std::vector<const Raw*> naming;
    for (const Raw* item : recent) {
        if (!item->fromMessage) naming.push_back(item);
    }
    // When only messages fall into the window, they name the condition after all.
    if (naming.empty()) naming = recent;

    std::vector<std::string> namingNames;
    for (const Raw* item : naming) namingNames.push_back(withoutParentheses(item->name));
    if (!namingNames.empty()) {
        condition.name = *shortestName(namingNames);
    } else {
        // Reached when no mention lies in the window, as with undated rows, whose empty text sorts
        // before the cutoff. All names then compete.
        std::vector<std::string> all;
        for (const auto& name : condition.names) all.push_back(withoutParentheses(name));
        condition.name = shortestName(all).value_or("");
    }
    // tokens() reduces plain diabetes names to this one word, so the shortest name may leave out
    // the type; the shortest name stating type 2 replaces it. On equal length the earlier, newer
    // one stays.
    if (group.tokens == std::set<std::string>{"diabetes"}) {
        const std::string* typeTwo = nullptr;
        for (const auto& name : namingNames) {
            if (!detail::contains(text::lower(name), "type 2")) continue;
            if (!typeTwo || text::graphemeCount(name) < text::graphemeCount(*typeTwo)) typeTwo = &name;
        }
        if (typeTwo) condition.name = *typeTwo;
    }

    condition.status = newest.row.string("status").value_or("unknown");
    std::set<std::string> documents;
    for (const Raw* item : group.items) {
        if (item->docID) documents.insert(*item->docID);
    }
    condition.documents = static_cast<std::int64_t>(documents.size());
    // The set is sorted, so this is the smallest code as text, not the newest one.
    if (!group.icd.empty()) condition.icd10 = *group.icd.begin();
    condition.mentions = static_cast<std::int64_t>(group.items.size());

    for (std::size_t i = 0; i < group.items.size(); ++i) {
        const Raw& item = *group.items[i];
        // The id is the position within this condition, 0 for the newest mention, and not a
        // database row id.
        condition.mentionList.push_back(Mention{
            .id = static_cast<std::int64_t>(i),
            .name = item.name,
            .original = item.row.string("name_original"),
            .status = item.row.string("status").value_or(""),
            .visitDate = item.mentioned.empty() ? std::nullopt : std::optional<std::string>(item.mentioned),
            .onset = onsetOf(item),
            .source = Source::fromRow(item.row),
        });
    }

    std::vector<const Raw*> window;
    for (const Raw* item : group.items) {
        if (item->mentioned >= todayCutoff) window.push_back(item);
    }
    // One document or one message with a code in the window makes this false. The test for an
    // empty window is needed because all_of is true for no items.
    condition.messagesOnly = !window.empty() && std::all_of(window.begin(), window.end(), [](const Raw* item) {
        return item->fromMessage && !item->code;
    });

    for (const Raw* item : group.items) {
        // Compares as text, so "2023" counts as earlier than "2023-04-09" and the coarser form is
        // kept.
        auto earlier = [](std::optional<std::string>& slot, const std::string& value) {
            if (!slot || value < *slot) slot = value;
        };
        // An empty text is no date.
        if (item->ownDate && !item->ownDate->empty()) earlier(condition.firstDate, *item->ownDate);
        if (!item->mentioned.empty()) {
            earlier(condition.firstDate, item->mentioned);
            earlier(condition.firstMentioned, item->mentioned);
        }
        if (auto onset = onsetOf(*item)) earlier(condition.onset, *onset);
    }
    if (!newest.mentioned.empty()) condition.lastDate = newest.mentioned;

    condition.id = condition.names.front();
    condition.source = Source::fromRow(newest.row);
    condition.region = region(detail::join(condition.names, " "));

    static const text::Regex allergy("intoleran|allerg|anaphyla");
    // A condition with a code, 5 documents and 6 mentions gets 3 + 2 * 4 + 4 = 15. The caps limit
    // what frequent mentions can add; the allergy bonus depends on the name chosen above.
    condition.weight = (condition.icd10 ? 3 : 0) + 2 * std::min<std::int64_t>(condition.documents, 4) +
                       std::min<std::int64_t>(condition.mentions, 4) +
                       (allergy.search(text::lower(condition.name)) ? 12 : 0);
    // Only the newest mention counts: an older "active" does not keep a condition active once a
    // newer row says otherwise.
    condition.isActive =
        (condition.status == "active" || condition.status == "suspected") && newest.mentioned >= todayCutoff;
    return condition;
}

}  // namespace

// Works in a fixed order: brackets are dropped, the text is lowered, stop words are skipped,
// synonyms are replaced and only then are words cut. "Smoking (daily)" gives {"tobacco"}. A name
// of stop words alone gives an empty set and can join a group only through its code.
std::set<std::string> tokens(std::string_view name) {
    static const text::Regex parenthesised(R"(\([^)]*\))");
    const std::string lowered = text::lower(parenthesised.replaceAll(text::nfc(name), " "));
    if (detail::contains(lowered, "diabet")) {
        static const char* const otherKinds[] = {"prediabet", "pre-diabet", "gestat", "retinopat",
                                                 "nephropat", "neuropat",   "insipid"};
        // "Type 2 diabetes mellitus" and "Diabetes" meet in one word here, while "Gestational
        // diabetes" goes on to the ordinary word comparison.
        if (std::none_of(std::begin(otherKinds), std::end(otherKinds),
                         [&](const char* kind) { return detail::contains(lowered, kind); })) {
            return {"diabetes"};
        }
    }
    std::set<std::string> result;
    for (std::string word : detail::words(lowered)) {
        if (word == "dependence" || stopWords().contains(word)) continue;
        if (auto synonym = synonyms().find(word); synonym != synonyms().end()) word = synonym->second;
        // The cut hides differing endings: "depression" and "depressive" both become "depressi".
        result.insert(text::graphemePrefix(word, 8));
    }
    return result;
}

// The first region in table order with a word found anywhere in the text wins. "Right rotator cuff
// tear" gives "Right shoulder"; a text naming both sides gives the left one.
std::optional<std::string> region(std::string_view value) {
    const std::string lowered = text::lower(value);
    for (const BodyRegion& candidate : bodyRegions()) {
        const bool named = std::any_of(candidate.words.begin(), candidate.words.end(),
                                       [&](const std::string& word) { return detail::contains(lowered, word); });
        if (!named) continue;
        if (!candidate.sided) return candidate.name;
        if (detail::contains(lowered, "left")) return "Left " + candidate.name;
        if (detail::contains(lowered, "right")) return "Right " + candidate.name;
        return detail::upperFirst(candidate.name);
    }
    return std::nullopt;
}

std::optional<std::string> clean(const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    std::string cleaned = detail::trimCharacters(*code, "!? ");
    // A code of nothing but trimmed characters counts as no code, so such rows do not group by an
    // empty text.
    if (cleaned.empty()) return std::nullopt;
    cleaned = text::nfc(text::upper(cleaned));
    static const text::Regex undotted("^[A-Z][0-9]{2}[0-9A-Z]+$");
    const std::size_t length = text::graphemeCount(cleaned);
    // "E119" becomes "E11.9". "I10" is too short and "E11.9" fails the pattern through its dot, so
    // both stay as they are. The pattern admits only ASCII, which makes byte position 3 the right
    // place.
    if (length >= 4 && length <= 7 && undotted.search(cleaned)) cleaned.insert(3, ".");
    return cleaned;
}

std::vector<Condition> conditions(Database& db, Date today, ReadFailures* failures) {
    const auto rows = readOrNothing(db, conditionsSQL, {}, failures);
    const VisitDates visits = VisitDates::load(db, failures);

    std::vector<Raw> raws;
    raws.reserve(rows.size());
    for (const Row& row : rows) {
        Raw raw;
        raw.row = row;
        raw.rowID = row.integer("id").value_or(0);
        raw.name = text::nfc(row.string("name").value_or(""));
        raw.ownDate = normalized(row.string("date"));
        raw.code = clean(row.string("icd10"));
        raw.docID = row.string("doc_id");
        raw.fromMessage = isMessage(row.string("path"));
        auto mentioned = visits.date(raw.docID, row.integer("page"));
        if (!mentioned) mentioned = row.string("doc_date");
        if (!mentioned) mentioned = row.string("date");
        raw.mentioned = text::nfc(mentioned.value_or(""));
        raws.push_back(std::move(raw));
    }
    // Among equal dates the higher row id comes first. Sorting must be finished before grouping,
    // which takes the addresses of these elements.
    std::stable_sort(raws.begin(), raws.end(), [](const Raw& a, const Raw& b) {
        if (a.mentioned != b.mentioned) return a.mentioned > b.mentioned;
        return a.rowID > b.rowID;
    });

    std::vector<Group> groups;
    for (const Raw& raw : raws) {
        const std::set<std::string> words = tokens(raw.name);
        // Groups are tried in order of creation and never merged, so a row that fits two joins the
        // earlier one.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& candidate) { return matches(candidate, words, raw.code); });
        if (group == groups.end()) {
            Group created{words, {}, {&raw}};
            if (raw.code) created.icd.insert(*raw.code);
            groups.push_back(std::move(created));
            continue;
        }
        group->items.push_back(&raw);
        if (raw.code) group->icd.insert(*raw.code);
        // A group compares by the shortest word set it has met; a nameless row that
        // joined through its code must not wipe the group's words.
        if (!words.empty() && words.size() < group->tokens.size() &&
            std::all_of(words.begin(), words.end(), [&](const std::string& w) { return group->tokens.contains(w); })) {
            // A group with {"chronic", "back", "pain"} that meets {"back", "pain"} goes on with
            // the two words.
            group->tokens = words;
        }
    }

    const std::string todayCutoff = calendar::monthsBefore(windowMonths, today);
    std::vector<Condition> result;
    result.reserve(groups.size());
    for (const Group& group : groups) result.push_back(buildCondition(group, todayCutoff, today));
    // Active conditions come first, then heavier ones, then those mentioned last; undated ones
    // follow dated ones of the same weight.
    std::stable_sort(result.begin(), result.end(), [](const Condition& a, const Condition& b) {
        if (a.isActive != b.isActive) return a.isActive;
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.lastDate.value_or("") > b.lastDate.value_or("");
    });
    return result;
}

}  // namespace zelt::Clinical
