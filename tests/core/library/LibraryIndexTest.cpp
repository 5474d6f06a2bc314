/*
 * Checks how a document's stored files are turned into database rows. Indexing reads the record,
 * its extraction and its page files, and writes the row in documents, the full-text rows in search
 * and the rows of the item tables. How much is written depends on the record's status, on the
 * user's own entries and on whether the document seems to be about someone else, judged by birth
 * years and by the names in the mail import's rules. A new run replaces the document's earlier
 * rows as a whole, or leaves them untouched if it fails. The owner's birth date and the rules must
 * be stored before the document is indexed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
using test::makeExtraction;
using test::makePage;
using test::makeRecord;
using Text = std::optional<std::string>;

namespace {

// Stands for SQL NULL in the expected values, which is not the same as an empty text.
const Text null;

// Gives a document's full-text rows as "page|lang|text", sorted by page and language so that they
// can be compared as a list. A NULL shows as "?" instead of stopping the test.
std::vector<std::string> searchRows(Database& db, const std::string& id) {
    std::vector<std::string> out;
    for (const Row& row : db.query("SELECT page, lang, text FROM search WHERE doc_id = ? ORDER BY page, lang", {id})) {
        out.push_back(row.string("page").value_or("?") + "|" + row.string("lang").value_or("?") + "|" +
                      row.string("text").value_or("?"));
    }
    return out;
}

// A processed lab report with one item of every kind, two pages and a user block.
struct LabReport {
    RecordFile record = makeRecord("0123456789abcdef", "Labs/blood 2024-03-05.pdf");
    Extraction extraction = makeExtraction("Blood count");
    // The second page has no translation, so the two pages give three texts to search.
    std::vector<PageFile> pages{makePage(1, "sk", "Krvný obraz", "Blood count"), makePage(2, "sk", "Druhá strana")};

    LabReport() {
        record.pageCount = 2;
        record.user.tags = {"Lab", "yearly"};
        record.user.notes = "fasting";
        ProcessingInfo processing;
        processing.ocrModel = "vision-model";
        // This is 2024-03-06 at 08:00 UTC, which the documents table is expected to hold as
        // "2024-03-06T08:00:00Z".
        processing.processedAt = std::chrono::sys_days{std::chrono::year{2024} / 3 / 6} + std::chrono::hours{8};
        record.processing = processing;

        Extraction& x = extraction;
        x.specialty = "haematology";
        x.providerName = "Dr. Novák";
        // The time of day is there to be cut off: the document's date must come out as 2024-03-05.
        x.primaryDate = "2024-03-05T09:30";
        // The second date is written in a form that normalize does not accept, so only the first
        // can reach the table.
        x.dates = {{"2024-03-05", "collection", "Blood drawn", 1}, {"05.03.2024", "report", "Unreadable", 1}};
        x.events = {{"2024-03-05", "Blood test", "Routine", 1, 2}, {"spring", "Follow-up", "Later", {}, {}}};
        ExtractedObservation glucose;
        glucose.category = "lab";
        glucose.name = "Glucose";
        glucose.nameOriginal = "Glukóza";
        glucose.valueText = "99";
        glucose.valueNum = 99;
        glucose.unit = "mg/dL";
        glucose.page = 1;
        // The copy is taken before glucose gets its date, so the two observations differ in
        // nothing but the date: one readable, one not.
        ExtractedObservation undated = glucose;
        undated.date = "yesterday";
        glucose.date = "2024-03-04";
        x.observations = {glucose, undated};
        x.conditions = {{"Anaemia", "Anémia", "D64.9", "active", "garbage", 1}};
        x.medications = {{"Iron", "100 mg", "daily", "oral", "started", {}, {}}};
        x.procedures = {{"Venipuncture", "2024-03-05", 1}};
        // The first check-up has only a month, which is a valid date; the second has a word that
        // cannot be read as one.
        x.checkups = std::vector<ExtractedCheckup>{{"Haematologist", "Hematológ", 12, "yearly", "2025-12", {}, 1},
                                                   {"Dentist", {}, {}, {}, "soon", {}, {}}};
    }
};

}  // namespace

TEST(LibraryIndex, WritesEveryRowOfAProcessedDocument) {
    test::TestLibrary t;
    LabReport doc;
    // add stores the files and indexes them at once; put, used further down, leaves the indexing
    // to the test.
    t.add(doc.record, doc.extraction, doc.pages);
    Database& db = t.db();
    const std::string id = doc.record.id;

    const Row row = db.query("SELECT * FROM documents WHERE id = ?", {id}).at(0);
    // The values are compared as text, numbers included, so one table covers the whole row. The
    // tags are joined with commas here but with spaces in the search text.
    const std::pair<const char*, Text> columns[] = {
        {"sha256", doc.record.sha256},    {"path", "Labs/blood 2024-03-05.pdf"},
        {"filename", "blood 2024-03-05.pdf"}, {"file_type", "pdf"},
        {"byte_size", "1000"},            {"page_count", "2"},
        {"status", "processed"},          {"status_detail", null},
        {"language", "sk"},               {"title", "Blood count"},
        {"document_type", "lab_report"},  {"specialty", "haematology"},
        {"provider", "Dr. Novák"},        {"facility", null},
        {"doc_date", "2024-03-05"},       {"doc_date_source", "document"},
        {"summary_en", "Summary of Blood count."}, {"tags", "Lab,yearly"},
        {"notes", "fasting"},             {"model", "vision-model"},
        {"processed_at", "2024-03-06T08:00:00Z"}, {"added_at", "2024-01-02T10:00:00Z"},
        {"file_modified_at", null},       {"duplicate_of", null},
        {"about_other", null},
    };
    for (const auto& [name, expected] : columns) EXPECT_EQ(row.string(name), expected) << name;

    // Page 0 with the language "meta" holds the file name, title, summary, notes and tags, one to
    // a line, so that they are found by the same search as the page texts.
    EXPECT_EQ(searchRows(db, id), (std::vector<std::string>{
                                      "0|meta|blood 2024-03-05.pdf\nBlood count\nSummary of Blood count.\nfasting\nLab yearly",
                                      "1|en|Blood count",
                                      "1|sk|Krvný obraz",
                                      "2|sk|Druhá strana",
                                  }));
    EXPECT_EQ(t.rows("pages", id), 2);

    // Item dates: accepted ones normalised; rejected ones fall back to the document's date,
    // except events (NULL), dates (left out) and check-ups (NULL).
    auto values = [&](const std::string& sql) {
        std::vector<Text> out;
        for (const Row& r : db.query(sql, {id})) out.push_back(r.string("v"));
        return out;
    };
    EXPECT_EQ(values("SELECT date || ' ' || kind v FROM dates WHERE doc_id = ?"),
              (std::vector<Text>{"2024-03-05 collection"}));
    EXPECT_EQ(values("SELECT date v FROM events WHERE doc_id = ? ORDER BY id"), (std::vector<Text>{"2024-03-05", null}));
    // The first observation keeps its own date, the day before the document's; "yesterday" cannot
    // be read, so the second takes the document's date.
    EXPECT_EQ(values("SELECT date v FROM observations WHERE doc_id = ? ORDER BY id"),
              (std::vector<Text>{"2024-03-04", "2024-03-05"}));
    EXPECT_EQ(values("SELECT date v FROM conditions WHERE doc_id = ?"), (std::vector<Text>{"2024-03-05"}));
    EXPECT_EQ(values("SELECT date v FROM medications WHERE doc_id = ?"), (std::vector<Text>{"2024-03-05"}));
    EXPECT_EQ(values("SELECT date v FROM procedures WHERE doc_id = ?"), (std::vector<Text>{"2024-03-05"}));
    EXPECT_EQ(values("SELECT last_date v FROM checkups WHERE doc_id = ? ORDER BY id"),
              (std::vector<Text>{"2025-12", null}));

    // Observations carry the canonical name and the value in the analyte's common unit.
    const Row glucose = db.query("SELECT * FROM observations WHERE doc_id = ? ORDER BY id", {id}).at(0);
    EXPECT_EQ(glucose.string("name_original"), "Glukóza");
    EXPECT_EQ(glucose.real("value_num"), 99);
    // About 18 mg/dL of glucose make 1 mmol/L, so 99 mg/dL become 5.5. The value as written stays
    // in value_num beside it.
    EXPECT_EQ(glucose.real("value_norm"), 5.5);
    EXPECT_EQ(glucose.string("unit_norm"), "mmol/L");

    // Indexing again replaces the rows instead of adding to them.
    auto counts = [&] {
        // Counts whole tables and not just this document's rows, so rows left behind under another
        // id would be noticed too.
        std::vector<std::int64_t> n;
        for (const char* table : {"documents", "search", "pages", "dates", "events", "observations", "conditions",
                                  "medications", "procedures", "checkups"}) {
            n.push_back(db.scalar(std::string("SELECT COUNT(*) FROM ") + table, {}));
        }
        return n;
    };
    const auto before = counts();
    // The four search rows are the meta row, two originals and one translation. There is one date
    // because the unreadable one was left out, while both events and both check-ups stay, with or
    // without a date.
    EXPECT_EQ(before, (std::vector<std::int64_t>{1, 4, 2, 1, 2, 2, 1, 1, 1, 2}));
    t.library().index(id);
    EXPECT_EQ(counts(), before);
}

TEST(LibraryIndex, DocumentDateAndItsSource) {
    // The user's date comes first, then the document's, then the file name's. The user's is taken
    // as written, even "2024/05", which normalize would refuse. An empty user date counts as none,
    // and an unreadable document date passes the turn on to the file name.
    const struct {
        Text userDate;
        Text primaryDate;
        const char* path;
        Text date;
        Text source;
    } cases[] = {
        {"2024/05", "2023-01-01", "scan 2023-0514.pdf", "2024/05", "user"},
        {"", "2024-05-17T09:30", "scan 2023-0514.pdf", "2024-05-17", "document"},
        {null, "17.05.2024", "scan 2023-0514.pdf", "2023-05-14", "filename"},
        {null, null, "Scans/scan 2023-0514.pdf", "2023-05-14", "filename"},
        {null, null, "scan.pdf", null, null},
    };
    for (const auto& c : cases) {
        // The cases share one id, so each gets a fresh library and nothing of the case before can
        // show through.
        test::TestLibrary t;
        RecordFile record = makeRecord("a100000000000000", c.path);
        record.user.date = c.userDate;
        Extraction extraction = makeExtraction("Visit");
        extraction.primaryDate = c.primaryDate;
        t.add(record, extraction);
        EXPECT_EQ(t.column("a100000000000000", "doc_date"), c.date) << c.path;
        EXPECT_EQ(t.column("a100000000000000", "doc_date_source"), c.source) << c.path;
    }
}

TEST(LibraryIndex, IgnoredAndVersionsAreIndexedAsSummaryOnly) {
    // Ignored outranks missing, and missing outranks duplicate. The status alone does not decide
    // how much is indexed: a missing file keeps all its rows, but a link to another document cuts
    // them to the summary even while the status reads "missing".
    const struct {
        bool ignored;
        Text duplicateOf;
        const char* recordStatus;
        const char* status;
        bool summaryOnly;
    } cases[] = {
        {true, null, "missing", "ignored", true},
        {true, "e100000000000000", "processed", "ignored", true},
        {false, "e100000000000000", "missing", "missing", true},
        {false, "e100000000000000", "processed", "duplicate", true},
        {false, null, "missing", "missing", false},
    };
    for (const auto& c : cases) {
        test::TestLibrary t;
        RecordFile record = makeRecord("a100000000000000", "a.pdf", c.recordStatus);
        if (c.ignored) record.user.ignored = true;
        record.user.duplicateOf = c.duplicateOf;
        Extraction extraction = makeExtraction("Visit");
        extraction.dates = {{"2024-01-01", "visit", "Visit", 1}};
        t.add(record, extraction, {makePage(1, "sk", "Text", "Text")});
        EXPECT_EQ(t.column("a100000000000000", "status"), c.status) << c.status;
        EXPECT_EQ(t.column("a100000000000000", "duplicate_of"), c.duplicateOf);
        // In full there are three rows: the meta row, the Slovak text and its English translation.
        // A summary keeps just the meta row.
        EXPECT_EQ(t.rows("search", "a100000000000000"), c.summaryOnly ? 1 : 3) << c.status;
        EXPECT_EQ(t.rows("pages", "a100000000000000"), c.summaryOnly ? 0 : 1) << c.status;
        EXPECT_EQ(t.rows("dates", "a100000000000000"), c.summaryOnly ? 0 : 1) << c.status;
    }
}

TEST(LibraryIndex, WithoutExtractionTheRecordAndPagesDecide) {
    test::TestLibrary t;
    RecordFile record = makeRecord("a100000000000000", "Scans/letter.pdf");
    // Page 2 has the longest text, 11 characters against 10 on page 1, but names no language, so
    // the document's language is still "de".
    t.add(record, std::nullopt,
          {makePage(1, "de", std::string(10, 'x')), makePage(2, null, "no language"), makePage(3, "en", "", ""),
           makePage(4, "cs", "abc", "")});
    const std::pair<const char*, Text> columns[] = {
        {"title", "letter.pdf"}, {"language", "de"},    {"document_type", null}, {"specialty", null},
        {"provider", null},      {"facility", null},    {"summary_en", null},    {"tags", null},
    };
    for (const auto& [name, expected] : columns) EXPECT_EQ(t.column("a100000000000000", name), expected) << name;
    // A page without text gets no search row, an empty translation none either, and a page
    // without a language is searched as "orig".
    EXPECT_EQ(searchRows(t.db(), "a100000000000000"), (std::vector<std::string>{"0|meta|letter.pdf\nletter.pdf\n", "1|de|xxxxxxxxxx",
                                                                  "2|orig|no language", "4|cs|abc"}));
    // Pages without text still get their row in pages; only the search leaves them out.
    EXPECT_EQ(t.rows("pages", "a100000000000000"), 4);

    // A title given by the user goes before the file name.
    record.user.title = "Letter from the clinic";
    t.add(record);
    EXPECT_EQ(t.column("a100000000000000", "title"), "Letter from the clinic");

    // Neither extraction nor pages: no language at all.
    t.add(makeRecord("b200000000000000", "b.pdf", "new"));
    EXPECT_EQ(t.column("b200000000000000", "language"), null);
    EXPECT_EQ(t.rows("pages", "b200000000000000"), 0);
    EXPECT_EQ(t.rows("search", "b200000000000000"), 1);
}

TEST(LibraryIndex, MissingRecordChangesNothing) {
    test::TestLibrary t;
    t.add(makeRecord("a100000000000000", "a.pdf"));
    // Only the file goes; the row stays in the database. Indexing an id without a record must
    // neither throw nor delete what an earlier run wrote.
    std::filesystem::remove(t.library().recordPath("a100000000000000"));
    EXPECT_NO_THROW(t.library().index("a100000000000000"));
    EXPECT_NO_THROW(t.library().index("never-seen"));
    EXPECT_EQ(t.rows("documents", "a100000000000000"), 1);
    EXPECT_EQ(t.rows("documents", "never-seen"), 0);
}

TEST(LibraryIndex, FailingStatementRollsBackToTheEarlierRows) {
    test::TestLibrary t;
    LabReport doc;
    t.add(doc.record, doc.extraction, doc.pages);
    // The trigger makes one insert among the many fail, with a message that the test can
    // recognise.
    t.db().execute("CREATE TRIGGER refuse BEFORE INSERT ON procedures BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    // Both changes would show if a part of the failed run were kept: the title would read
    // "Changed" and the observations would be gone.
    doc.record.user.title = "Changed";
    doc.extraction.observations.clear();
    t.put(doc.record, doc.extraction);
    try {
        t.library().index(doc.record.id);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        // rfind with position 0 matches only at the start, so the message may go on after these
        // words.
        EXPECT_EQ(std::string(error.what()).rfind("SQLite step failed: refused", 0), 0u) << error.what();
    }
    EXPECT_EQ(t.column(doc.record.id, "title"), "Blood count");
    EXPECT_EQ(t.rows("observations", doc.record.id), 2);
    EXPECT_EQ(t.rows("search", doc.record.id), 4);
}

TEST(LibraryIndex, RepeatedPageNumberKeepsTheFileNamedAfterItsPage) {
    test::TestLibrary t;
    RecordFile record = makeRecord("a100000000000000", "a.pdf");
    t.put(record, std::nullopt, {makePage(1, "sk", "first"), makePage(2, "sk", "second")});
    // Both extra files sort before the proper ones by name, since a space comes before a dot and
    // 0000 before 0002. Keeping simply the first file found in name order would therefore keep the
    // wrong text.
    t.library().write(makePage(1, "sk", "stray copy"), t.library().pagesDir("a100000000000000") / "0001 copy.json");
    t.library().write(makePage(2, "sk", "another copy"), t.library().pagesDir("a100000000000000") / "0000.json");

    // The capture has to exist before the indexing run whose messages it is to hold.
    test::LogCapture captured;
    t.library().index("a100000000000000");
    const std::string log = captured.text();
    EXPECT_NE(log.find("page file 0001 copy.json repeats page 1 of 0001.json"), std::string::npos) << log;
    EXPECT_NE(log.find("page file 0000.json repeats page 2 of 0002.json"), std::string::npos) << log;
    EXPECT_EQ(searchRows(t.db(), "a100000000000000"), (std::vector<std::string>{"0|meta|a.pdf\na.pdf\n", "1|sk|first", "2|sk|second"}));
}

TEST(LibraryIndex, AboutOtherByBirthYear) {
    // One birth date in the owner's year is enough to make the document the owner's, even beside
    // another year. Dates that cannot be read say nothing about a person, and the tag "mine", in
    // upper or lower case, overrules the birth dates.
    const struct {
        const char* name;
        std::vector<std::string> births;
        std::vector<std::string> tags;
        Text expected;
    } cases[] = {
        {"one birth date is the owner's", {"1987-03-02", "1962"}, {}, null},
        {"another person's birth date",
         {"1987-03-02"},
         {"Lab"},
         "The patient named in it was born in 1987 (you: 1962)."},
        {"unreadable birth dates only", {"02.03.1987"}, {}, null},
        {"tagged mine", {"1987-03-02"}, {"Lab", "MiNe"}, null},
    };
    for (const auto& c : cases) {
        test::TestLibrary t;
        // The profile gives the owner's year, 1962, and must be filled before add, because the
        // comparison is made while indexing.
        t.db().run("INSERT INTO health_profile(key, value) VALUES ('DateOfBirth', '1962-07-01')", {});
        RecordFile record = makeRecord("a100000000000000", "a.pdf");
        record.user.tags = c.tags;
        Extraction extraction = makeExtraction("Lab report");
        for (const std::string& birth : c.births) extraction.dates.push_back({birth, "birth", "Born", 1});
        // The condition is there to show whether the document's items are counted as the owner's.
        extraction.conditions = {{"Asthma", {}, {}, "active", {}, {}}};
        t.add(record, extraction, {makePage(1, "sk", "text", "text")});
        EXPECT_EQ(t.column("a100000000000000", "about_other"), c.expected) << c.name;
        // Another person's record keeps its pages and search rows but adds nothing to the user's.
        EXPECT_EQ(t.rows("conditions", "a100000000000000"), c.expected ? 0 : 1) << c.name;
        EXPECT_EQ(t.rows("pages", "a100000000000000"), 1) << c.name;
        // The meta row, the text and its translation stay searchable whoever the document is
        // about.
        EXPECT_EQ(t.rows("search", "a100000000000000"), 3) << c.name;
    }
}

TEST(LibraryIndex, OwnerBirthYear) {
    test::TestLibrary t;
    EXPECT_EQ(t.library().ownerBirthYear(), null);

    // Counted once per document: three birth dates in one document do not outweigh two
    // documents. (The tag keeps the last one from counting as another person's record.)
    for (const auto& [id, births] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"b200000000000000", {"1962-07-01"}}, {"c300000000000000", {"1962"}}, {"a100000000000000", {"1987-01-01", "1987-02-02", "1987"}}}) {
        Extraction extraction = makeExtraction("Report");
        for (const std::string& birth : births) extraction.dates.push_back({birth, "birth", "Born", {}});
        RecordFile record = makeRecord(id, id + ".pdf");
        record.user.tags = {"mine"};
        t.add(record, extraction);
    }
    // All five dates are stored, so counting dates would give 1987 by three to two. Counting
    // documents gives 1962 by two to one.
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM dates WHERE kind = 'birth'", {}), 5);
    EXPECT_EQ(t.library().ownerBirthYear(), "1962");

    // "195" does not hold a full year, so the profile is passed over and the documents decide as
    // before.
    t.db().run("INSERT INTO health_profile(key, value) VALUES ('DateOfBirth', '195')", {});
    EXPECT_EQ(t.library().ownerBirthYear(), "1962");
    // A readable date in the profile wins over the documents, although none of them names 1955.
    t.db().run("UPDATE health_profile SET value = '1955-04-03' WHERE key = 'DateOfBirth'", {});
    EXPECT_EQ(t.library().ownerBirthYear(), "1955");

    // With the tables gone the reads fail, and the answer is no year instead of an exception.
    t.db().execute("DROP TABLE health_profile; DROP VIEW timeline; DROP TABLE dates;");
    EXPECT_EQ(t.library().ownerBirthYear(), null);
}

TEST(LibraryIndex, LanguageCode) {
    // Two-letter codes and English names of languages are understood, in any case and between
    // separators. Another language goes before English, so "English and German" gives "de", while
    // "en" stands when it is alone. A code need not be a known one, as "xx" shows, but "s1" is
    // none, and a name in its own language such as "Slovenčina" is not recognised.
    const std::pair<Text, Text> cases[] = {
        {"SK ", "sk"},          {"Slovak", "sk"},     {"English and German", "de"}, {"sk, en", "sk"},
        {"en", "en"},           {"en/EN", "en"},      {"\tCZ\t", "cz"},             {"Slovenčina", null},
        {"unknown", null},      {"", null},           {"  ", null},                 {null, null},
        {"s1", null},           {"xx-yy", "xx"},      {"\nsk", "sk"},               {"Hungarian (hu)", "hu"},
    };
    for (const auto& [written, expected] : cases) {
        EXPECT_EQ(Library::languageCode(written), expected) << written.value_or("(none)");
    }
}

TEST(LibraryIndex, DominantLanguage) {
    // The amount of text decides, not the number of pages: two Slovak pages add up to 950
    // characters, against 1200 on the one English page.
    EXPECT_EQ(Library::dominantLanguage({makePage(1, "sk", std::string(900, 'a')), makePage(2, "sk", std::string(50, 'a')),
                                         makePage(3, "en", std::string(1200, 'a'))}),
              "en");
    // Characters, not bytes, are counted; the language is taken as written.
    EXPECT_EQ(Library::dominantLanguage({makePage(1, "SK", "ščťžýáíé"), makePage(2, "sk", "abcdefghi")}), "sk");
    // A page without text still votes with its language when nothing outweighs it; text without a
    // language gives none.
    EXPECT_EQ(Library::dominantLanguage({makePage(1, "de", "")}), "de");
    EXPECT_EQ(Library::dominantLanguage({makePage(1, null, "text")}), null);
    EXPECT_EQ(Library::dominantLanguage({}), null);
}

TEST(LibraryIndex, AboutOtherByTheMailRules) {
    test::TestLibrary t;
    MailImport::State state;
    state.rules.familyMembers = {"Anna"};
    state.rules.ownerNames = {"Peter"};
    // The rules go through the file of the mail import's settings, which is where indexing finds
    // them.
    MailImport::State::update(t.library().paths(), [&](MailImport::State& stored) { stored = state; });

    const struct {
        const char* name;
        const char* title;
        std::vector<std::string> birthDates;
        Text expected;
    } cases[] = {
        {"a family member in the title", "Anna: blood count", {}, "It is about Anna, not you."},
        {"any birth date stops the rule", "Anna: blood count", {"sometime"}, null},
        {"nobody named", "Blood count", {}, null},
    };
    for (const auto& c : cases) {
        Extraction extraction = makeExtraction(c.title);
        for (const std::string& date : c.birthDates) extraction.dates.push_back({date, "birth", "Born", {}});
        // The id is the same in each case, so a new run has to overwrite the about_other that the
        // case before left in the row.
        t.add(makeRecord("a100000000000000", "a.pdf"), extraction);
        EXPECT_EQ(t.column("a100000000000000", "about_other"), c.expected) << c.name;
    }

    // Dates and events about a family member are left out even of the user's own documents;
    // the other lists are kept whole.
    RecordFile mine = makeRecord("b200000000000000", "b.pdf");
    // Without this tag the title, which names Anna, could make the whole document count as hers.
    mine.user.tags = {"Mine"};
    Extraction extraction = makeExtraction("Anna and Peter");
    // One entry of each list names Anna in its description or summary, the other does not, so a
    // single row of each should be left.
    extraction.dates = {{"2024-01-01", "visit", "Anna's visit", {}}, {"2024-01-02", "visit", "Check-up", {}}};
    extraction.events = {{"2024-01-01", "Visit", "Anna came along", {}, {}}, {"2024-01-02", "Visit", "Routine", {}, {}}};
    extraction.procedures = {{"Anna's vaccination", {}, {}}};
    t.add(mine, extraction);
    EXPECT_EQ(t.column("b200000000000000", "about_other"), null);
    EXPECT_EQ(t.db().query("SELECT description FROM dates WHERE doc_id = 'b200000000000000'", {}).at(0).string("description"),
              "Check-up");
    EXPECT_EQ(t.db().query("SELECT summary FROM events WHERE doc_id = 'b200000000000000'", {}).at(0).string("summary"), "Routine");
    EXPECT_EQ(t.rows("dates", "b200000000000000"), 1);
    EXPECT_EQ(t.rows("events", "b200000000000000"), 1);
    // The procedure names Anna as well and is kept all the same.
    EXPECT_EQ(t.rows("procedures", "b200000000000000"), 1);

    // A damaged rules file counts as no rules, and the log says so.
    const std::filesystem::path rules = MailImport::State::filePath(t.library().paths());
    // This is valid JSON, but the rules are a number where an object belongs, so the file can be
    // parsed and still not be used.
    writeFileAtomically(rules, "{\"rules\": 3}");
    test::LogCapture log;
    t.library().index("b200000000000000");
    // Both dates are back, Anna's visit included, because no names are known any more.
    EXPECT_EQ(t.rows("dates", "b200000000000000"), 2);
    // The list holds exactly one line, so the damage is reported once for the run and nothing else
    // is logged as shown.
    EXPECT_EQ(log.shownLines(), std::vector<std::string>{"Mail import: the settings file " + rules.string() +
                                                         " is damaged; its rules are not applied until they are "
                                                         "saved again."});
    // The same title was marked as Anna's while the rules could be read; now nothing marks it, and
    // the document counts as the owner's.
    t.add(makeRecord("a100000000000000", "a.pdf"), makeExtraction("Anna: blood count"));
    EXPECT_EQ(t.column("a100000000000000", "about_other"), null);
}
