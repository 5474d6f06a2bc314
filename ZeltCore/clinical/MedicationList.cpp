/*
 * Turns single medication mentions into one Medication per drug. medications() reads the rows
 * newest first, parses each name and learns which generic a brand stands for; only then does it
 * group the mentions by key(), because a later row can teach what an earlier one needs.
 * buildMedication() derives a record from each group. It relies on the newest-first order
 * throughout: the front is the latest mention, and walking backwards gives the history.
 */
#include "ZeltCore/clinical/MedicationList.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <unicode/uchar.h>

#include "ZeltCore/clinical/ClinicalText.hpp"
#include "ZeltCore/clinical/MedicationNames.hpp"
#include "ZeltCore/clinical/MedicationWords.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {
namespace {

// The sort order is part of the contract with buildMedication(). A mention without its own date
// sorts by its document's, and the higher id comes first on equal dates.
constexpr std::string_view medicationsSQL =
    "SELECT m.id, m.name, m.dose, m.frequency, m.status, m.date, m.doc_id, m.page, d.title, d.path, d.doc_date\n"
    "  FROM medications m JOIN documents d ON d.id = m.doc_id WHERE d.about_other IS NULL AND d.status <> 'missing' "
    "ORDER BY COALESCE(m.date, d.doc_date) DESC, m.id DESC";

// Statuses that can make a medication active; "recommended" does so for a shorter time, see
// isActive below.
const std::set<std::string> activeStatuses{"current", "started", "changed", "recommended"};
// "stopped" and "historical" count because they imply the drug was taken before; "recommended" and
// "unknown" do not.
const std::set<std::string> takenStatuses{"current", "started", "changed", "stopped", "historical"};
// These enter the dose history even when no dose is given.
const std::set<std::string> changeStatuses{"started", "stopped", "changed"};
// Mentions with these statuses lend no dose to a newer one and are the second choice for the
// display name.
const std::set<std::string> closedStatuses{"historical", "stopped"};
// Compared with the whole group key, so "statin" alone matches but a drug name ending in it does
// not.
const std::set<std::string> drugClassWords{"statin", "beta blocker",     "antibiotic", "analgesic", "calcium channel blocker",
                                           "nsaid",  "antihypertensive", "painkiller"};

// Like the next three patterns it is matched against lower-cased text. The word boundaries keep
// "meter" from matching inside "parameter".
const text::Regex& supplyPattern() {
    static const text::Regex pattern(
        R"(\b(strips?|lancets?|needles?|glucometer|meter|sensor|syringes?|bandage|orthosis|stockings?)\b)");
    return pattern;
}
// Has no word boundaries, so fragments such as "vaccin" also match longer words like
// "vaccination". The two literals join into "astrazeneca covid", which needs both words.
const text::Regex& vaccinePattern() {
    static const text::Regex pattern(
        "vaccin|comirnaty|booster|influvac|vaxigrip|fluarix|spikevax|vaxzevria|astrazeneca "
        "covid|prevenar|boostrix|tetanus|očkov");
    return pattern;
}
const text::Regex& supplementPattern() {
    static const text::Regex pattern(
        R"(\b(cbd|glynac|probiotics?|vitamins?|multivitamin|omega|cranberry|coenzyme|collagen|creatine|herbal)\b)");
    return pattern;
}
const text::Regex& unnamedPattern() {
    static const text::Regex pattern("unspecified|not named|not stated|unclear");
    return pattern;
}
const text::Regex& coursePattern() {
    static const text::Regex pattern(R"(for (\d+)\s*(day|week|month))");
    return pattern;
}
// Searched in the raw name: a mention that only asks about a drug does not count as taken,
// whatever its status.
const text::Regex& requestPattern() {
    static const text::Regex pattern("inquiry|asked about|question|request", true);
    return pattern;
}

// How much older than the newest mention a dose may be and still be borrowed.
constexpr double maxBorrowSeconds = 183 * 86400.0;  // 15,811,200 s
// How much older than the newest mention a stated course may be and still apply.
constexpr double maxCourseGapSeconds = 45 * 86400.0;  // 3,888,000 s

using Learned = std::map<std::string, std::string>;

// One row of the query with what the builder derives from it.
struct MedMention {
    // Kept whole because the course text and the sources are read from it later.
    Row row;
    ParsedMedName parsed;
    std::string rawName;
    std::optional<std::string> date;  // the row's date, else its document's
    std::optional<std::string> status;
    std::string detail;  // dose text

    std::string statusOrUnknown() const { return status.value_or("unknown"); }
    bool closed() const { return status && closedStatuses.contains(*status); }
};

std::string trimmedOrEmpty(const std::optional<std::string>& value) {
    return text::trimSpacesAndTabs(value.value_or(""));
}

// Blank parts are skipped, so a dose without a frequency gives "10 mg" with no separator after it.
std::string doseText(const Row& row) {
    std::vector<std::string> parts;
    for (const char* column : {"dose", "frequency"}) {
        std::string part = trimmedOrEmpty(row.string(column));
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return detail::join(parts, " \u00B7 ");
}

// Brings a combination into one form by trimming, removing repeats and sorting, so "b / a" and
// "a/b/a" both give "a/b" and fall into the same group.
std::string combination(const std::vector<std::string>& names) {
    std::vector<std::string> pieces;
    for (const auto& name : names) {
        for (const auto& piece : detail::split(name, "/")) {
            std::string trimmed = text::trimSpacesAndTabs(piece);
            if (!trimmed.empty() && std::find(pieces.begin(), pieces.end(), trimmed) == pieces.end()) {
                pieces.push_back(std::move(trimmed));
            }
        }
    }
    std::sort(pieces.begin(), pieces.end());
    return detail::join(pieces, "/");
}

// A learned generic can itself be a combination and must then take the same sorted form as a key
// built from pieces.
std::string viaGeneric(const std::string& generic) {
    return detail::contains(generic, "/") ? combination({generic}) : generic;
}

// Gives the group a parsed name belongs to. Combinations are translated piece by piece; other
// names are looked up whole, then by first word, then stripped of a plural "s". The first hit
// wins, and a found generic is not looked up again.
std::string key(const std::string& base, const Learned& learned) {
    if (detail::contains(base, "/")) {
        std::vector<std::string> pieces = detail::split(base, "/");
        for (auto& piece : pieces) {
            if (auto found = learned.find(piece); found != learned.end()) piece = found->second;
        }
        // Splits the pieces once more, so a piece whose generic is "a/b" is merged into the list
        // rather than kept as one.
        return combination(pieces);
    }
    if (auto found = learned.find(base); found != learned.end()) return viaGeneric(found->second);
    const auto words = detail::split(base, " ");
    // The first word decides only for names of one or two words, as in a brand with an addition.
    // Longer names, and those containing "hct", are not reduced to it and so can form a group of
    // their own.
    if (!words.empty() && words.size() <= 2 && !detail::contains(base, "hct")) {
        if (auto found = learned.find(words.front()); found != learned.end()) return viaGeneric(found->second);
    }
    // Plurals of single words: "vitamins", "probiotics"; short words such as "iris" stay.
    if (base.ends_with('s') && text::graphemeCount(base) >= 6 && !detail::contains(base, " ")) {
        return base.substr(0, base.size() - 1);
    }
    return base;
}

// Finds the generic to show in brackets. It has no limit on the number of words, unlike key(), so
// displayName() first confirms that key() leads to this group.
std::optional<std::string> learnedGeneric(const std::string& base, const Learned& learned) {
    if (auto found = learned.find(base); found != learned.end()) return found->second;
    const auto words = detail::split(base, " ");
    if (!words.empty()) {
        if (auto found = learned.find(words.front()); found != learned.end()) return found->second;
    }
    return std::nullopt;
}

// Prefers a brand over the plain generic name. Candidates are tried newest first: a mention whose
// base differs from the key and is not closed, then a closed one, then the plain name.
std::string displayName(const std::vector<const MedMention*>& group, const std::string& groupKey, const Learned& learned) {
    auto firstWithBase = [&]() -> const MedMention* {
        for (const MedMention* m : group) {
            if (m->parsed.base == groupKey) return m;
        }
        return nullptr;
    };
    const MedMention* brand = nullptr;
    for (const MedMention* m : group) {
        if (m->parsed.base != groupKey && !m->closed()) {
            brand = m;
            break;
        }
    }
    if (!brand) {
        for (const MedMention* m : group) {
            if (m->parsed.base != groupKey) {
                brand = m;
                break;
            }
        }
    }
    // No mention has another base, so the newest one's own spelling is used; the capitalised key
    // is only a fallback.
    if (!brand) {
        const MedMention* plain = firstWithBase();
        return plain ? plain->parsed.display : detail::upperFirst(groupKey);
    }
    // The name already contains the generic, and adding it in brackets would show it twice.
    if (detail::contains(text::lower(brand->parsed.display), groupKey)) return brand->parsed.display;
    if (!detail::contains(brand->parsed.base, "/") && key(brand->parsed.base, learned) == groupKey) {
        if (auto generic = learnedGeneric(brand->parsed.base, learned)) {
            // A mention "Brand" in the group "generic" is shown as "Brand (generic)".
            return brand->parsed.display + " (" + *generic + ")";
        }
    }
    const MedMention* plain = firstWithBase();
    return plain ? plain->parsed.display : brand->parsed.display;
}

// Judges all raw names of the group together with the display name, so one matching mention
// decides for the whole group. The order of tests matters: a text with both "syringe" and
// "vitamin" is a supply.
MedicationKind kindOf(const std::vector<const MedMention*>& group, const std::string& name, const std::string& groupKey) {
    std::vector<std::string> parts;
    for (const MedMention* m : group) parts.push_back(m->rawName);
    parts.push_back(name);
    const std::string all = text::lower(detail::join(parts, " "));
    if (supplyPattern().search(all)) return MedicationKind::supply;
    if (vaccinePattern().search(all)) return MedicationKind::vaccine;
    if (supplementPattern().search(all)) return MedicationKind::supplement;
    if (unnamedPattern().search(all) || drugClassWords.contains(groupKey)) return MedicationKind::unspecified;
    return MedicationKind::medication;
}

struct Course {
    long long count = 0;
    CalendarUnit unit = CalendarUnit::day;
};

// "for 10 days", "for 2 weeks", "for 1 month" in the dose, frequency or name.
std::optional<Course> courseOf(const MedMention& m) {
    // Joined with spaces so that words of neighbouring fields do not run together.
    const std::string courseText = text::lower(m.row.string("dose").value_or("") + " " +
                                               m.row.string("frequency").value_or("") + " " + m.rawName);
    const auto match = coursePattern().firstMatch(courseText);
    if (!match) return std::nullopt;
    // The number is taken from the matched part alone: "500 mg for 10 days" gives 10, not 500.
    const std::string matched = match->group(0);
    Course course;
    course.count = detail::firstNumberRun(matched);
    // The pattern allows three units, so what is neither week nor month is day.
    course.unit = detail::contains(matched, "week")    ? CalendarUnit::week
                  : detail::contains(matched, "month") ? CalendarUnit::month
                                                       : CalendarUnit::day;
    return course;
}

// "for 10 days" from 1 March ends on 11 March. A count below 1 has no end.
std::optional<std::string> courseEnd(const Course& course, Date start) {
    if (course.count < 1) return std::nullopt;
    const auto end = calendar::adding(start, course.count, course.unit);
    if (!end) return std::nullopt;
    return calendar::isoDay(*end);
}

double secondsBetween(Date later, Date earlier) { return std::chrono::duration<double>(later - earlier).count(); }

// Lets "10 mg" and "10mg" compare as equal doses.
std::string withoutSpaces(const std::string& value) {
    return detail::join(detail::splitRuns(value, [](char32_t c) { return !u_isUWhiteSpace(static_cast<UChar32>(c)); }),
                        "");
}

// Builds the record from a group that must not be empty and must be ordered newest first. Several
// fields are set early and revised once the final status is known, so the order of the blocks
// matters.
Medication buildMedication(const std::string& groupKey, const std::vector<const MedMention*>& group, const Learned& learned,
                 Date today) {
    const MedMention& m0 = *group.front();
    const auto d0 = day(m0.date);
    Medication medication;
    medication.id = groupKey;

    medication.detail = m0.detail;
    // Without a dose in the newest mention, the nearest older one that is not closed lends its
    // own. One of 10 January 2024 is 143 days before 1 June and qualifies. detailDate is set only
    // for such a borrowed dose.
    if (medication.detail.empty() && d0) {
        for (std::size_t i = 1; i < group.size(); ++i) {
            const MedMention& m = *group[i];
            if (m.detail.empty() || m.closed()) continue;
            const auto d = day(m.date);
            if (!d || secondsBetween(*d0, *d) > maxBorrowSeconds) continue;
            medication.detail = m.detail;
            medication.detailDate = m.date;
            break;
        }
    }

    // The name must be set first, as kindOf() reads it.
    medication.name = displayName(group, groupKey, learned);
    medication.kind = kindOf(group, medication.name, groupKey);

    const auto newestCourse = courseOf(m0);
    medication.courseEnds = newestCourse && d0 ? courseEnd(*newestCourse, *d0) : std::nullopt;
    if (!medication.courseEnds && d0) {
        // The course may have been stated at a visit shortly before.
        for (std::size_t i = 1; i < group.size(); ++i) {
            const MedMention& m = *group[i];
            const auto older = courseOf(m);
            if (!older) continue;
            const auto d = day(m.date);
            if (!d || secondsBetween(*d0, *d) > maxCourseGapSeconds) continue;
            // Counted from the older mention's own date: "for 2 weeks" on 1 March ends on 15
            // March, even if the newest mention is from 10 March. The first course within the gap
            // ends the search.
            medication.courseEnds = courseEnd(*older, *d);
            break;
        }
    }

    std::string status = m0.statusOrUnknown();
    // A stop wins over other statuses of the same date, whichever row comes first. If the newest
    // mention is undated, other undated ones count as the same date.
    if (status != "stopped" && std::any_of(group.begin(), group.end(), [&](const MedMention* m) {
            return m->date == m0.date && m->status == "stopped";
        })) {
        status = "stopped";
    }
    if (status != "stopped") {
        // Stopped, and only recommended or vaguely mentioned since.
        const auto stopped =
            std::find_if(group.begin(), group.end(), [](const MedMention* m) { return m->status == "stopped"; });
        // Checks everything newer than the latest stop. A single "current", "started" or "changed"
        // among them means the drug was resumed, and the stop no longer holds.
        if (stopped != group.end() && std::all_of(group.begin(), stopped, [](const MedMention* m) {
                const std::string s = m->statusOrUnknown();
                return s == "recommended" || s == "unknown" || s == "historical";
            })) {
            status = "stopped";
        }
    }
    medication.status = status;

    std::vector<std::string> takingDates;
    std::vector<const MedMention*> takingMentions;
    // Walks from oldest to newest, the order marks must have. Undated mentions cannot be placed in
    // time and get no mark.
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        const MedMention& m = **it;
        if (!m.date) continue;
        const std::string markStatus = m.statusOrUnknown();
        const bool taking = takenStatuses.contains(markStatus) && !requestPattern().search(m.rawName);
        medication.marks.push_back(Mark{*m.date, markStatus, taking});
        if (taking) {
            takingDates.push_back(*m.date);
            takingMentions.push_back(&m);
        }
    }
    medication.takenFrom = earliest(takingDates);
    // The list runs oldest first, so when several mentions share the earliest date, the one with
    // the lowest id supplies the source and decides whether a start was stated.
    for (const MedMention* m : takingMentions) {
        if (medication.takenFrom && m->date == medication.takenFrom) {
            medication.takenSource = Source::fromRow(m->row);
            medication.startStated = m->status == "started";
            break;
        }
    }

    // For a stopped drug, source and last date come from the latest stop rather than from a later
    // vague mention. Stopped in March and recommended in May gives March.
    const MedMention* sourceMention = &m0;
    if (status == "stopped") {
        const auto stopped =
            std::find_if(group.begin(), group.end(), [](const MedMention* m) { return m->status == "stopped"; });
        if (stopped != group.end()) {
            sourceMention = *stopped;
            if (!sourceMention->detail.empty()) {
                medication.detail = sourceMention->detail;
                // The dose now comes from the source mention itself, so a date left by borrowing
                // must go.
                medication.detailDate = std::nullopt;
            }
        }
    }
    medication.source = Source::fromRow(sourceMention->row);
    medication.lastDate = sourceMention->date;

    // An undated newest mention gives "", which sorts before every date and so makes the drug
    // inactive below.
    const std::string d = m0.date.value_or("");
    const std::string todayText = calendar::isoDay(today);
    // Dates are compared as text. The newest mention must be no older than 24 months, or 4 if the
    // status is "recommended". A course that ends today still counts as active.
    medication.isActive = activeStatuses.contains(status) && medication.kind == MedicationKind::medication &&
                          !(status == "recommended" && d < calendar::monthsBefore(4, today)) && !(d < calendar::monthsBefore(24, today)) &&
                          !(medication.courseEnds && *medication.courseEnds < todayText);

    for (const MedMention* m : group) {
        if (std::find(medication.names.begin(), medication.names.end(), m->rawName) == medication.names.end()) {
            medication.names.push_back(m->rawName);
        }
        if (m->date) medication.dates.push_back(*m->date);
    }
    medication.mentions = static_cast<std::int64_t>(group.size());
    medication.firstDate = earliest(medication.dates);
    // Among mentions sharing the earliest date this takes the one listed first, which has the
    // highest id.
    const auto first = std::find_if(group.begin(), group.end(),
                                    [&](const MedMention* m) { return m->date == medication.firstDate; });
    medication.firstSource = Source::fromRow(first != group.end() ? (*first)->row : group.back()->row);

    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        const MedMention& m = **it;
        const std::string entryStatus = m.statusOrUnknown();
        // A mention with neither a dose nor a change adds nothing to the history.
        if (m.detail.empty() && !changeStatuses.contains(entryStatus)) continue;
        if (!medication.doseHistory.empty()) {
            DoseEntry& last = medication.doseHistory.back();
            // Compares with the last entry only, so going from 10 mg to 20 mg and back gives three
            // entries. Case and spaces in the dose are ignored.
            if (withoutSpaces(text::lower(last.dose)) == withoutSpaces(text::lower(m.detail)) &&
                last.status == entryStatus && text::lower(last.product) == text::lower(m.parsed.display)) {
                // The entry keeps its first date and source; only its end and count move on.
                last.until = m.date;
                last.repeats += 1;
                continue;
            }
        }
        medication.doseHistory.push_back(DoseEntry{
            .id = static_cast<std::int64_t>(medication.doseHistory.size()),
            .date = m.date,
            .product = m.parsed.display,
            .dose = m.detail,
            .status = entryStatus,
            .source = Source::fromRow(m.row),
            .until = std::nullopt,
            .repeats = 1,
        });
    }
    return medication;
}

}  // namespace

// Returns the drugs in the order of their newest mention. Learning and grouping are separate
// passes, and a mention whose name parses to an empty base appears in none of them.
std::vector<Medication> medications(Database& db, Date today, ReadFailures* failures) {
    const auto rows = readOrNothing(db, medicationsSQL, {}, failures);

    std::vector<MedMention> mentions;
    mentions.reserve(rows.size());
    // Starts as a copy of the fixed table, so the contains() check below also protects the table's
    // entries.
    Learned learned = knownGenerics();
    for (const Row& row : rows) {
        MedMention m;
        m.row = row;
        m.rawName = row.string("name").value_or("");
        m.parsed = parseMedName(m.rawName);
        auto date = row.string("date");
        if (!date) date = row.string("doc_date");
        // Normalised so that equal dates also compare equal as text later on.
        if (date) m.date = text::nfc(*date);
        m.status = row.string("status");
        m.detail = doseText(row);
        // Names such as "Brand (generic) 10 mg" teach the brand's generic; the table and
        // newer rows win.
        const auto& generic = m.parsed.generic;
        // A generic that is itself a key in the table is not learned: key() makes a single lookup
        // and would stop at that name instead of reaching its group.
        if (generic && !m.parsed.base.empty() && !learned.contains(m.parsed.base) && m.parsed.base != *generic &&
            !knownGenerics().contains(*generic)) {
            learned.emplace(m.parsed.base, *generic);
        }
        mentions.push_back(std::move(m));
    }

    // The map sorts by key, so the order of first appearance is kept separately.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const MedMention*>> groups;
    for (const MedMention& m : mentions) {
        if (m.parsed.base.empty()) continue;
        const std::string groupKey = key(m.parsed.base, learned);
        auto [slot, added] = groups.try_emplace(groupKey);
        if (added) order.push_back(groupKey);
        // Points into mentions, which must not grow or move from here until the records are built.
        slot->second.push_back(&m);
    }

    std::vector<Medication> result;
    result.reserve(order.size());
    for (const auto& groupKey : order) result.push_back(buildMedication(groupKey, groups.at(groupKey), learned, today));
    return result;
}

}  // namespace zelt::Clinical
