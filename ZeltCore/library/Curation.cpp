// The user's bookkeeping on documents: edits, ignore, tags, merging versions and likely duplicates.
// Every change goes into the record file first and reaches the database through a re-index.

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "ZeltCore/library/IndexText.hpp"
#include "ZeltCore/library/Curation.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

// The whole tag has to match once lowered: "MINE" counts, "mine too" does not.
bool anyIsMine(const std::vector<std::string>& tags) {
    return std::any_of(tags.begin(), tags.end(), [](const std::string& tag) { return text::lower(tag) == "mine"; });
}

bool lessText(const std::string& a, const std::string& b) { return text::compareCodePoints(a, b) < 0; }

// The file name without its last extension.
std::string stem(const std::string& filename) {
    // Only the last dot counts, and one at the very front starts no extension: "scan.v2.pdf" gives
    // "scan.v2", while ".hidden" stays whole.
    const std::size_t dot = filename.rfind('.');
    return dot == std::string::npos || dot == 0 ? filename : filename.substr(0, dot);
}

// Words are runs of letters and numbers with at least three graphemes, each kept once: "mri of the
// knee, the left" gives knee, left, mri and the. Letter case is left alone, so callers lower the
// title first.
std::set<std::string> titleWords(const std::string& title) {
    std::set<std::string> words;
    const auto wordCharacter = [](char32_t c) { return text::isLetter(c) || text::isNumber(c); };
    for (std::string& word : text::splitRuns(title, wordCharacter)) {
        if (text::graphemeCount(word) >= 3) words.insert(std::move(word));
    }
    return words;
}

// One document as the duplicate search compares it. The stem and title are already in lower case,
// and a column without a value is an empty string.
struct Candidate {
    std::string id;
    std::string stem;
    std::string title;
    std::string date;
    std::string type;
};

bool match(const Candidate& a, const Candidate& b) {
    if (a.stem == b.stem) return true;
    // A year and a month at least; a date as the user typed it may hold letters beyond ASCII.
    if (a.date != b.date || text::graphemeCount(a.date) < 7 || a.type != b.type) return false;
    const std::set<std::string> x = titleWords(a.title);
    const std::set<std::string> y = titleWords(b.title);
    std::size_t shared = 0;
    for (const std::string& word : x) shared += y.count(word);
    // At least 1, since a title without usable words would otherwise divide by zero; it gives 0 /
    // 1 and no match.
    const std::size_t smaller = std::max<std::size_t>(1, std::min(x.size(), y.size()));
    return static_cast<double>(shared) / static_cast<double>(smaller) >= 0.6;
}

}  // namespace

// Only references are kept: the database, the record store and the indexer must outlive this
// object.
Curation::Curation(Database& db, const RecordStore& records, Indexer& indexer)
    : db_(db), records_(records), indexer_(indexer) {}

std::vector<std::string> Curation::edit(const std::vector<std::string>& ids,
                                        const std::function<void(RecordFile&)>& change) {
    std::vector<std::string> unread;
    // A record that does not read is noted and the loop goes on. An exception ends it at once,
    // with the documents before it already changed.
    for (const std::string& id : ids) {
        const bool found = records_.update(
            id,
            [&](RecordFile& record) {
                change(record);
                return true;
            },
            [&] { indexer_.index(id); });
        if (!found) unread.push_back(id);
    }
    return unread;
}

std::string Curation::shownName(const std::string& id) {
    // Only names the document in an error: where the index cannot say its path, its id still does.
    const std::vector<Row> rows = readOrNothing(db_, "SELECT path FROM documents WHERE id = ?", {id}, nullptr);
    const std::optional<std::string> path = rows.empty() ? std::nullopt : rows.front().string("path");
    // An empty path counts as no path, so the error still names the document by its id.
    return text::toValidUTF8(path && !path->empty() ? *path : id);
}

void Curation::throwIfUnread(const std::vector<std::string>& unread, std::size_t asked) {
    if (unread.empty()) return;
    // The single-document errors need one asked and one unread. One unread out of three asked
    // takes the list form below, which also tells how many were asked for.
    if (asked <= 1 && unread.size() == 1) {
        const std::string& id = unread.front();
        if (const std::optional<std::string> why = records_.whyRecordUnreadable(id))
            throw ManagementError::unreadableRecord(shownName(id), *why);
        throw ManagementError::notFound(shownName(id));
    }
    std::vector<std::pair<std::string, std::string>> left;
    for (const std::string& id : unread)
        left.emplace_back(shownName(id), records_.whyRecordUnreadable(id).value_or("not found"));
    // The total handed over is never smaller than the number of documents named.
    throw ManagementError::unreadableRecords(left, std::max(asked, unread.size()));
}

void Curation::updateUserEdits(std::string_view id, const std::function<void(UserEdits&)>& change) {
    const bool found = records_.update(
        id,
        [&](RecordFile& record) {
            // The callback is given only the user block and cannot reach the rest of the record.
            change(record.user);
            return true;
        },
        [&] { indexer_.index(id); });
    if (!found) throwIfUnread({std::string(id)}, 1);
}

void Curation::setIgnored(const std::vector<std::string>& ids, bool ignored) {
    throwIfUnread(edit(ids,
                       [ignored](RecordFile& record) {
                           // The field holds true or nothing, never false; merge clears it the
                           // same way.
                           record.user.ignored = ignored ? std::optional<bool>(true) : std::nullopt;
                       }),
                  ids.size());
}

void Curation::addTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids) {
    std::vector<std::string> cleaned;
    for (const std::string& tag : tags) {
        std::string clean = std::string(text::trimBlanks(tag));
        // The tags column is split at commas in allTags, where a tag holding one would count as
        // two: "knee,left" is stored as "knee left".
        std::replace(clean.begin(), clean.end(), ',', ' ');
        if (!clean.empty()) cleaned.push_back(std::move(clean));
    }
    // With no usable tag left, no record is touched and no unreadable document is reported.
    if (cleaned.empty()) return;
    const std::vector<std::string> unread = edit(ids, [&](RecordFile& record) {
        std::vector<std::string>& present = record.user.tags;
        for (const std::string& tag : cleaned) {
            // The list checked includes tags added in this same loop, so given "Knee" and "knee"
            // only the first spelling is stored.
            const bool held = std::any_of(present.begin(), present.end(),
                                          [&](const std::string& p) { return IndexText::equalIgnoringCase(p, tag); });
            if (!held) present.push_back(tag);
        }
    });
    // The documents that were changed get their marks even where others were not.
    if (anyIsMine(cleaned)) refreshForwardedMarks();
    throwIfUnread(unread, ids.size());
}

void Curation::removeTags(const std::vector<std::string>& tags, const std::vector<std::string>& ids) {
    const std::vector<std::string> unread = edit(ids, [&](RecordFile& record) {
        std::erase_if(record.user.tags, [&](const std::string& present) {
            return std::any_of(tags.begin(), tags.end(),
                               [&](const std::string& tag) { return IndexText::equalIgnoringCase(present, tag); });
        });
    });
    // Depends on the tags asked for, not on whether a document held one. It comes before the
    // throw, because the records that did read have already changed.
    if (anyIsMine(tags)) refreshForwardedMarks();
    throwIfUnread(unread, ids.size());
}

void Curation::refreshForwardedMarks() {
    const std::vector<Row> rows = db_.query("SELECT id FROM documents WHERE about_other LIKE 'Its attachment%'", {});
    for (const Row& row : rows) {
        const std::optional<std::string> id = row.string("id");
        if (!id) continue;
        // The same lock the edits hold: without it, this re-index could fall between another
        // writer's record change and its own re-index. It is released at the end of each pass,
        // before the next document is locked.
        const RecordLocks::Hold hold = records_.locks().lock(*id);
        indexer_.index(*id);
    }
    // Runs once, after the last mark is re-indexed and with no document lock held here.
    indexer_.propagateAboutOther();
}

std::vector<TagCount> Curation::allTags(ReadFailures* failures) {
    const std::vector<Row> rows =
        readOrNothing(db_, "SELECT tags FROM documents WHERE tags IS NOT NULL AND status <> 'missing'", {}, failures);
    std::map<std::string, std::int64_t> counts;
    for (const Row& row : rows) {
        // Counting goes by exact spelling: "Knee" and "knee" are two entries, although adding and
        // removing treat them as one tag.
        for (const std::string& tag : text::split(row.string("tags").value_or(""), ",")) ++counts[tag];
    }
    std::vector<TagCount> result;
    for (auto& [name, count] : counts) result.push_back({name, count});
    std::sort(result.begin(), result.end(), [](const TagCount& a, const TagCount& b) {
        // Tags used equally often are ordered by name, which makes the order the same on every
        // call.
        return a.count != b.count ? a.count > b.count : lessText(a.name, b.name);
    });
    return result;
}

void Curation::merge(const std::vector<std::string>& ids, const std::string& keep) {
    // Comes before the first write, because a missing main document must leave the others as they
    // were.
    if (!records_.loadRecord(keep)) throwIfUnread({keep}, 1);

    // Each document is changed under its own lock, never two at once: the others first, then
    // the main document, which takes over their tags and notes in the order given.
    // A document whose record does not read is left as it is, and said at the end: the others
    // are merged all the same, and the caller that would trash the others after a merge does not.
    std::vector<UserEdits> absorbed;
    std::vector<std::string> unread;
    // Starts at 1 for the main document. Merging A, B and C into A, where B has one version D,
    // counts A, B, D and C: 4.
    std::size_t asked = 1;
    for (const std::string& id : ids) {
        if (id == keep) continue;
        ++asked;
        const bool found = records_.update(
            id,
            [&](RecordFile& other) {
                // The edits are copied out under the other's lock and applied later under the main
                // document's, which keeps the two locks apart.
                absorbed.push_back(other.user);
                other.user.duplicateOf = keep;
                return true;
            },
            [&] { indexer_.index(id); });
        if (!found) {
            unread.push_back(id);
            // Its versions are skipped too and go on naming it, since it was not merged itself.
            continue;
        }

        // Versions are never chained: the other's own versions now name the main document. A
        // failed query of them leaves them as they are, as the read promises; a version whose
        // record does not read would stay chained, and is said.
        for (const std::string& version : versions(id)) {
            ++asked;
            const bool read = records_.update(
                version,
                [&](RecordFile& record) {
                    record.user.duplicateOf = keep;
                    return true;
                },
                [&] { indexer_.index(version); });
            if (!read) unread.push_back(version);
        }
    }

    const bool kept = records_.update(
        keep,
        [&](RecordFile& main) {
            // Needed even in a first merge: if the main document was itself a version of one of
            // the others, the loop above has just made it name itself.
            main.user.duplicateOf.reset();
            main.user.ignored.reset();
            for (const UserEdits& other : absorbed) {
                std::vector<std::string>& tags = main.user.tags;
                for (const std::string& tag : other.tags) {
                    // Compared exactly here, unlike in addTags, so a different spelling of a tag
                    // is carried over as well.
                    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
                }
                const std::string theirs = other.notes.value_or("");
                const std::string ours = main.user.notes.value_or("");
                // Notes already contained in the main document's are not added again, which lets a
                // merge be repeated. With "a" here and "b" there the result is "a", a line break
                // and "b"; a further "b" adds nothing.
                if (!theirs.empty() && ours.find(theirs) == std::string::npos) {
                    main.user.notes = ours.empty() ? theirs : ours + "\n" + theirs;
                }
            }
            return true;
        },
        [&] { indexer_.index(keep); });
    // The main document's failure is thrown first, and the other unread documents then go
    // unmentioned.
    if (!kept) throwIfUnread({keep}, 1);
    throwIfUnread(unread, asked);
}

void Curation::unmerge(const std::vector<std::string>& ids) {
    // Only the link is removed. Tags and notes that a merge copied to the main document stay
    // there.
    throwIfUnread(edit(ids, [](RecordFile& record) { record.user.duplicateOf.reset(); }), ids.size());
}

std::vector<std::string> Curation::versions(std::string_view id, ReadFailures* failures) {
    std::vector<std::string> result;
    const std::vector<Row> rows =
        readOrNothing(db_, "SELECT id FROM documents WHERE duplicate_of = ? ORDER BY filename", {id}, failures);
    for (const Row& row : rows) {
        if (std::optional<std::string> version = row.string("id")) result.push_back(std::move(*version));
    }
    return result;
}

std::vector<std::vector<std::string>> Curation::duplicateCandidates(ReadFailures* failures) {
    const std::vector<Row> rows = readOrNothing(db_,
                                                "SELECT id, filename, title, doc_date, document_type FROM documents\n "
                                                "WHERE status NOT IN ('missing', 'duplicate', 'ignored') AND "
                                                "about_other IS NULL",
                                                {}, failures);
    std::vector<Candidate> candidates;
    candidates.reserve(rows.size());
    for (const Row& row : rows) {
        candidates.push_back({row.string("id").value_or(""), text::lower(stem(row.string("filename").value_or(""))),
                              text::lower(row.string("title").value_or("")), row.string("doc_date").value_or(""),
                              row.string("document_type").value_or("")});
    }

    // A union-find over positions in candidates: each entry points towards its group's root, and
    // at first every document is its own root.
    std::vector<std::size_t> parent(candidates.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Follows the parents up to the root, and on the way points each visited entry at its
    // grandparent, which shortens later walks.
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            // Groups grow through links: if A matches B and B matches C, all three end up together
            // even where A and C do not match. Pairs already joined skip the costlier match. Every
            // pair is visited, so 1000 documents make 499,500 steps.
            if (root(i) != root(j) && match(candidates[i], candidates[j])) parent[root(i)] = root(j);
        }
    }

    std::map<std::size_t, std::vector<std::string>> components;
    for (std::size_t i = 0; i < candidates.size(); ++i) components[root(i)].push_back(candidates[i].id);
    std::vector<std::vector<std::string>> groups;
    for (auto& [_, ids] : components) {
        // A document that matched no other is no duplicate.
        if (ids.size() < 2) continue;
        std::sort(ids.begin(), ids.end(), lessText);
        groups.push_back(std::move(ids));
    }
    // Each group is sorted by now, so its front is its smallest id. Ordering by it makes the
    // result independent of the row order, which the query leaves open.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return lessText(a.front(), b.front()); });
    return groups;
}

}  // namespace zelt
