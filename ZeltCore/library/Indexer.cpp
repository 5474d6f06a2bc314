// Indexer: the database rows of one document, derived from its record files.

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "ZeltCore/library/DateParsing.hpp"
#include "ZeltCore/library/Indexer.hpp"
#include "ZeltCore/library/RecordStamp.hpp"
#include "ZeltCore/library/RecordStore.hpp"
#include "ZeltCore/library/UnitNormalizer.hpp"
#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/IndexStatus.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;

// The page files of a document, one per page number, ascending. Two files claiming the same
// page would break the page table's key and make the document impossible to index, so the
// one named after its page (or else the first by name) is kept and the others are reported.
std::vector<PageFile> pagesForIndex(const RecordStore& records, std::string_view id) {
    std::vector<std::pair<std::string, PageFile>> found = records.readPageFiles(id);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.second.page != b.second.page ? a.second.page < b.second.page : a.first < b.first;
    });

    std::vector<PageFile> pages;
    for (std::size_t i = 0; i < found.size();) {
        std::size_t j = i;
        while (j < found.size() && found[j].second.page == found[i].second.page) ++j;
        const std::string own = records.pagePath(id, found[i].second.page).filename().string();
        std::size_t kept = i;
        for (std::size_t k = i; k < j; ++k) {
            if (found[k].first == own) kept = k;
        }
        for (std::size_t k = i; k < j; ++k) {
            if (k == kept) continue;
            log::write("Document " + std::string(id) + ": page file " + found[k].first + " repeats page " +
                       numbers::integer(found[k].second.page) + " of " + found[kept].first +
                       " and is left out of the index");
        }
        pages.push_back(std::move(found[kept].second));
        i = j;
    }
    return pages;
}

Text normalizedDate(const Text& text) {
    if (!text) return std::nullopt;
    return DateParsing::normalize(*text);
}

Text nonEmpty(const Text& text) { return text && !text->empty() ? text : std::nullopt; }

bool isMine(const std::vector<std::string>& tags) {
    return std::any_of(tags.begin(), tags.end(), [](const std::string& tag) { return text::lower(tag) == "mine"; });
}

// What indexing settles about a document before it writes anything.
struct Derived {
    Text date;
    Text dateSource;
    Text language;
    std::string title;
    bool summaryOnly = false;
    Text aboutOther;
    IndexStatus status = IndexStatus::new_;
};

Text aboutOtherText(Indexer& indexer, const RecordFile& record, const std::optional<Extraction>& extraction,
                    const MailImport::Rules& rules) {
    if (isMine(record.user.tags) || !extraction) return std::nullopt;

    std::vector<std::string> births;
    bool anyBirth = false;
    for (const ExtractedDate& date : extraction->dates) {
        if (date.kind != "birth") continue;
        anyBirth = true;
        if (auto normal = DateParsing::normalize(date.date)) births.push_back(std::move(*normal));
    }
    // The owner's year is looked up only when there is a birth date to hold it against.
    if (!births.empty()) {
        if (const Text year = indexer.ownerBirthYear()) {
            const bool own = std::any_of(births.begin(), births.end(),
                                         [&](const std::string& birth) { return birth.starts_with(*year); });
            if (!own) {
                return "The patient named in it was born in " + births.front().substr(0, 4) + " (you: " + *year + ").";
            }
        }
    }
    if (anyBirth) return std::nullopt;
    if (const Text name = rules.otherPerson(extraction->title + " " + extraction->summaryEn)) {
        return "It is about " + *name + ", not you.";
    }
    return std::nullopt;
}

Derived derive(Indexer& indexer, const RecordFile& record, const std::vector<PageFile>& pages,
               const std::optional<Extraction>& extraction, const MailImport::Rules& rules) {
    Derived d;
    const UserEdits& user = record.user;
    if (nonEmpty(user.date)) {
        d.date = user.date;
        d.dateSource = "user";
    } else if (Text date = extraction ? normalizedDate(extraction->primaryDate) : std::nullopt) {
        d.date = std::move(date);
        d.dateSource = "document";
    } else if (Text date = DateParsing::fromFilename(record.filename)) {
        d.date = std::move(date);
        d.dateSource = "filename";
    }

    d.language = Indexer::languageCode(extraction ? Text(extraction->language) : std::nullopt);
    if (!d.language) d.language = Indexer::dominantLanguage(pages);

    if (nonEmpty(user.title)) {
        d.title = *user.title;
    } else {
        d.title = extraction ? extraction->title : record.filename;
    }

    d.summaryOnly = user.isIgnored() || user.duplicateOf.has_value();
    d.aboutOther = aboutOtherText(indexer, record, extraction, rules);

    if (user.isIgnored()) {
        d.status = IndexStatus::ignored;
    } else if (user.duplicateOf && record.status != DocumentStatus::missing) {
        d.status = IndexStatus::duplicate;
    } else {
        d.status = indexStatus(record.status);
    }
    return d;
}

constexpr std::string_view insertSearch = "INSERT INTO search(doc_id, page, lang, text) VALUES (?,?,?,?)";

// The documents row, what the index knew of the record file (none when it could not be
// stat'ed: the next scan then indexes the record again) and the document's search row.
void writeDocument(Database& db, const std::string& id, const RecordFile& record, const Derived& d,
                   const std::optional<Extraction>& extraction, const std::optional<RecordStamp>& stamp) {

    const UserEdits& user = record.user;
    Text documentType = user.documentType;
    if (!documentType && extraction) documentType = extraction->documentType;
    const Text processedAt = record.processing && record.processing->processedAt
                                 ? Text(ISO::dateTime(*record.processing->processedAt))
                                 : std::nullopt;
    db.run("INSERT INTO documents(id, sha256, path, filename, file_type, byte_size, page_count, status, "
           "status_detail, language, title, document_type, specialty, provider, facility, doc_date, "
           "doc_date_source, summary_en, tags, notes, model, processed_at, added_at, file_modified_at, "
           "duplicate_of, about_other) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {id,
            record.sha256,
            record.path,
            record.filename,
            toString(record.fileType),
            record.byteSize,
            record.pageCount,
            std::string(toString(d.status)),
            record.statusDetail,
            d.language,
            d.title,
            documentType,
            extraction ? extraction->specialty : std::nullopt,
            extraction ? extraction->providerName : std::nullopt,
            extraction ? extraction->facilityName : std::nullopt,
            d.date,
            d.dateSource,
            extraction ? Text(extraction->summaryEn) : std::nullopt,
            user.tags.empty() ? Text() : Text(text::join(user.tags, ",")),
            user.notes,
            record.processing ? record.processing->ocrModel : std::nullopt,
            processedAt,
            ISO::dateTime(record.addedAt),
            record.fileModifiedAt ? Text(ISO::dateTime(*record.fileModifiedAt)) : std::nullopt,
            user.duplicateOf,
            d.aboutOther});
    if (stamp) {
        // A stamp left without its row (by a tool that does not keep the foreign keys) must not
        // keep the document out of the index: it is updated. Not OR REPLACE, whose delete with the
        // foreign keys on made the stamp cost more than the documents row.
        db.run("INSERT INTO indexed_records(doc_id, modified_ns, byte_size, digest) VALUES (?,?,?,?) "
               "ON CONFLICT(doc_id) DO UPDATE SET modified_ns = excluded.modified_ns, "
               "byte_size = excluded.byte_size, digest = excluded.digest",
               {id, stamp->modifiedNs, stamp->byteSize, stamp->digest});
    }

    std::vector<std::string> meta{record.filename, d.title};
    if (extraction) meta.push_back(extraction->summaryEn);
    if (user.notes) meta.push_back(*user.notes);
    meta.push_back(text::join(user.tags, " "));
    db.run(insertSearch, {id, 0, "meta", text::join(meta, "\n")});
}

void writePages(Database& db, const std::string& id, const std::vector<PageFile>& pages) {
    for (const PageFile& page : pages) {
        db.run("INSERT INTO pages(doc_id, page, language, text_original, text_en, source) VALUES (?,?,?,?,?,?)",
               {id, page.page, page.language, page.transcription, page.translationEn, page.source});
        if (!page.transcription.empty()) {
            db.run(insertSearch, {id, page.page, page.language.value_or("orig"), page.transcription});
        }
        if (nonEmpty(page.translationEn)) db.run(insertSearch, {id, page.page, "en", *page.translationEn});
    }
}

void writeExtracted(Database& db, const std::string& id, const Extraction& x, const Text& documentDate,
                    const MailImport::Rules& rules) {
    auto fallingBack = [&](const Text& date) {
        Text normal = normalizedDate(date);
        return normal ? normal : documentDate;
    };

    for (const ExtractedDate& item : x.dates) {
        const Text date = DateParsing::normalize(item.date);
        if (!date || rules.otherPerson(item.description)) continue;
        db.run("INSERT INTO dates(doc_id, page, date, kind, description) VALUES (?,?,?,?,?)",
               {id, item.page, date, item.kind, item.description});
    }
    for (const ExtractedEvent& item : x.events) {
        if (rules.otherPerson(item.title + " " + item.summary)) continue;
        db.run("INSERT INTO events(doc_id, date, title, summary, page_start, page_end) VALUES (?,?,?,?,?,?)",
               {id, normalizedDate(item.date), item.title, item.summary, item.pageStart, item.pageEnd});
    }
    for (const ExtractedObservation& item : x.observations) {
        const std::string name = UnitNormalizer::canonicalName(item.name, item.nameOriginal, item.unit);
        const auto normal = UnitNormalizer::normalize(name, item.valueNum, item.unit);
        db.run("INSERT INTO observations(doc_id, page, date, category, name, name_original, value_num, value_text, "
               "unit, value_norm, unit_norm, ref_range, flag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
               {id, item.page, fallingBack(item.date), item.category, name, item.nameOriginal, item.valueNum,
                item.valueText, item.unit, normal ? std::optional<double>(normal->value) : std::nullopt,
                normal ? Text(normal->unit) : std::nullopt, item.refRange, item.flag});
    }
    for (const ExtractedCondition& item : x.conditions) {
        db.run("INSERT INTO conditions(doc_id, page, date, name, name_original, icd10, status) VALUES (?,?,?,?,?,?,?)",
               {id, item.page, fallingBack(item.date), item.name, item.nameOriginal, item.icd10, item.status});
    }
    for (const ExtractedMedication& item : x.medications) {
        db.run("INSERT INTO medications(doc_id, page, date, name, dose, frequency, route, status) "
               "VALUES (?,?,?,?,?,?,?,?)",
               {id, item.page, fallingBack(item.date), item.name, item.dose, item.frequency, item.route, item.status});
    }
    for (const ExtractedProcedure& item : x.procedures) {
        db.run("INSERT INTO procedures(doc_id, page, date, name) VALUES (?,?,?,?)",
               {id, item.page, fallingBack(item.date), item.name});
    }
    if (x.checkups) {
        for (const ExtractedCheckup& item : *x.checkups) {
            db.run("INSERT INTO checkups(doc_id, page, name, name_original, interval_months, interval_text, "
                   "last_date, scope) VALUES (?,?,?,?,?,?,?,?)",
                   {id, item.page, item.name, item.nameOriginal, item.intervalMonths, item.intervalText,
                    normalizedDate(item.lastDate), item.scope});
        }
    }
}

// The saved attachment files among `names` of the exported message at `message` (whose file
// name begins with `day`); nothing when it is not an exported message or lists no attachment.
std::optional<std::vector<std::string>> savedAttachments(const fs::path& message, std::string_view day,
                                                         const std::set<std::string>& names) {
    const std::optional<MailImport::Envelope> envelope = MailImport::envelope(message);
    if (!envelope || envelope->attachments.empty()) return std::nullopt;
    return MailImport::attachmentFiles(*envelope, day, names);
}

bool taggedMine(const std::optional<std::string>& tags) {
    const std::vector<std::string> pieces = text::split(text::lower(tags.value_or("")), ",");
    return std::find(pieces.begin(), pieces.end(), "mine") != pieces.end();
}

}  // namespace

void Indexer::deleteDocumentRows(const std::string& id) {
    // Asking first matters because the search table cannot be searched by document: each of
    // its deletes reads the whole table, which made indexing a new document cost time in
    // proportion to the library.
    if (!hasRows(id)) return;
    static const char* const tables[] = {"search",      "pages",      "dates",      "events",  "observations",
                                         "conditions", "medications", "procedures", "checkups"};
    for (const char* table : tables) db_.run(std::string("DELETE FROM ") + table + " WHERE doc_id = ?", {id});
    db_.run("DELETE FROM documents WHERE id = ?", {id});
}

Indexer::Indexer(const LibraryPaths& paths, Database& db, const RecordStore& records)
    : paths_(paths), db_(db), records_(records) {}

void Indexer::index(std::string_view id) { index(id, MailImport::State::load(paths_).rules); }

void Indexer::index(std::string_view id, const MailImport::Rules& rules) {
    // The file is stat'ed before it is read: a write in between leaves a stamp older than the
    // file, which the next scan takes for a change, never a change taken for none.
    std::optional<RecordStamp> stamp = RecordStamp::ofFile(records_.recordPath(id));
    if (const std::optional<RecordFile> record = records_.loadRecord(id)) {
        if (stamp) stamp->digest = RecordStamp::digestOf(*record);
        indexStamped(*record, rules, OtherFiles::read, std::move(stamp));
    }
}

void Indexer::index(const RecordFile& record, const MailImport::Rules& rules, OtherFiles files) {
    std::optional<RecordStamp> stamp = RecordStamp::ofFile(records_.recordPath(record.id));
    if (stamp) stamp->digest = RecordStamp::digestOf(record);
    indexStamped(record, rules, files, std::move(stamp));
}

void Indexer::index(const RecordFile& record, RecordStamp written, const MailImport::Rules& rules, OtherFiles files) {
    indexStamped(record, rules, files, std::move(written));
}

void Indexer::indexStamped(const RecordFile& record, const MailImport::Rules& rules, OtherFiles files,
                           std::optional<RecordStamp> stamp) {
    const std::string& id = record.id;
    const bool read = files == OtherFiles::read;
    const std::vector<PageFile> pages = read ? pagesForIndex(records_, id) : std::vector<PageFile>{};
    const std::optional<Extraction> extraction = read ? records_.loadExtraction(id) : std::nullopt;
    const Derived derived = derive(*this, record, pages, extraction, rules);

    const auto writeRows = [&] {
        deleteDocumentRows(id);
        writeDocument(db_, id, record, derived, extraction, stamp);
        if (derived.summaryOnly) return;
        writePages(db_, id, pages);
        if (!extraction || derived.aboutOther) return;
        writeExtracted(db_, id, *extraction, derived.date, rules);
    };
    if (!db_.inTransaction()) {
        db_.transaction(writeRows);
        return;
    }
    // Inside a batch of the scan or the rebuild a savepoint keeps the document's rows atomic (a
    // failing document is undone alone). A document known only by its new record has just its
    // documents row, its stamp and its search row, and none yet when the index holds no row of it;
    // these go without a savepoint, at which the full-text table writes out everything pending,
    // for more than the rows cost. When a later one fails, the documents row is taken back, and
    // the stamp with it (its key cascades).
    if (files == OtherFiles::noneYet && !hasRows(id)) {
        try {
            writeDocument(db_, id, record, derived, extraction, stamp);
        } catch (...) {
            try {
                db_.run("DELETE FROM documents WHERE id = ?", {id});
            } catch (...) {
                // The connection is failing; the insert's error is the one to report.
            }
            throw;
        }
        return;
    }
    db_.savepoint(writeRows);
}

bool Indexer::hasRows(std::string_view id) {
    // A document without a documents row has no rows at all: the other tables' rows are tied
    // to it by foreign keys, and search rows are only ever written and removed together with
    // it (here, in trash and when the index is cleared).
    return !db_.query("SELECT 1 FROM documents WHERE id = ?", {id}).empty();
}

std::optional<std::string> Indexer::ownerBirthYear() {
    // Both reads fail quietly on purpose: the year only decides whether a document is marked
    // as another person's, and without one no document is (no profile table or no readable
    // profile: the indexed birth dates decide).
    const std::vector<Row> profile =
        readOrNothing(db_, "SELECT value FROM health_profile WHERE key = 'DateOfBirth'", {}, nullptr);
    if (!profile.empty()) {
        const Text value = profile.front().string("value");
        if (value && text::graphemeCount(*value) >= 4) return text::graphemePrefix(*value, 4);
    }
    const std::vector<Row> births = readOrNothing(db_,
                                                  "SELECT substr(date, 1, 4) y, COUNT(DISTINCT doc_id) n FROM dates "
                                                  "WHERE kind = 'birth' GROUP BY y ORDER BY n DESC LIMIT 1",
                                                  {}, nullptr);
    if (!births.empty()) return births.front().string("y");
    return std::nullopt;
}

std::optional<std::string> Indexer::languageCode(const std::optional<std::string>& written) {
    if (!written) return std::nullopt;
    const std::string code = std::string(text::trimBlanks(text::lower(*written)));
    if (code.empty()) return std::nullopt;
    const std::vector<std::string> whole = text::splitRuns(code, text::isLetter);
    if (whole.size() == 1 && whole.front() == code && text::graphemeCount(code) == 2) return code;

    static const std::pair<std::string_view, std::string_view> names[] = {
        {"slovak", "sk"}, {"czech", "cs"},   {"german", "de"},  {"hungarian", "hu"},
        {"polish", "pl"}, {"french", "fr"}, {"spanish", "es"}, {"english", "en"}};
    for (const auto& [name, language] : names) {
        if (code.find(name) != std::string::npos) return std::string(language);
    }

    bool english = false;
    for (const std::string& piece : whole) {
        if (text::graphemeCount(piece) != 2) continue;
        if (piece != "en") return piece;
        english = true;
    }
    return english ? std::optional<std::string>("en") : std::nullopt;
}

std::optional<std::string> Indexer::dominantLanguage(const std::vector<PageFile>& pages) {
    std::map<std::string, std::size_t> sums;
    for (const PageFile& page : pages) {
        if (page.language) sums[*page.language] += text::graphemeCount(page.transcription);
    }
    std::optional<std::string> best;
    std::size_t bestSum = 0;
    for (const auto& [language, sum] : sums) {
        if (!best || sum > bestSum) {
            best = language;
            bestSum = sum;
        }
    }
    return best;
}

void Indexer::propagateAboutOther() {
    const std::vector<Row> texts = db_.query(
        "SELECT id, path, filename, tags FROM documents WHERE path LIKE 'Mail/%' AND lower(path) LIKE '%.txt' AND "
        "about_other IS NULL AND status NOT IN ('missing', 'ignored', 'duplicate')",
        {});
    if (texts.empty()) return;

    std::set<std::string> names;
    std::map<std::string, std::string> marks;
    for (const Row& row : db_.query(
             "SELECT filename, about_other FROM documents WHERE path LIKE 'Mail/%' AND lower(path) NOT LIKE '%.txt'",
             {})) {
        std::string name = text::nfc(row.string("filename").value_or(""));
        if (auto mark = row.string("about_other")) marks.insert_or_assign(name, std::move(*mark));
        names.insert(std::move(name));
    }
    if (marks.empty()) return;

    for (const Row& row : texts) {
        if (taggedMine(row.string("tags"))) continue;
        const std::optional<std::string> id = row.string("id");
        const std::optional<std::string> path = row.string("path");
        if (!id || !path) continue;
        const std::string day = text::graphemePrefix(row.string("filename").value_or(""), 10);
        const auto matched = savedAttachments(paths_.absolute(*path), day, names);
        if (!matched || matched->empty()) continue;
        if (!std::all_of(matched->begin(), matched->end(), [&](const std::string& n) { return marks.contains(n); })) {
            continue;
        }
        const std::string mark = "Its attachment is another person's record. " + marks.at(matched->front());
        db_.transaction([&] {
            db_.run("UPDATE documents SET about_other = ? WHERE id = ?", {mark, *id});
            for (const char* table :
                 {"dates", "events", "observations", "conditions", "medications", "procedures", "checkups"}) {
                db_.run(std::string("DELETE FROM ") + table + " WHERE doc_id = ?", {*id});
            }
        });
    }
}

}  // namespace zelt
