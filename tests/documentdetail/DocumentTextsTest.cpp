// The document pane's choices and texts as plain functions: which banner, the header's chips
// and menus, the extracted rows, the Details rows and the date override check.

#include <gtest/gtest.h>

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/DocumentDetail/DocumentTexts.hpp"
#include "Zeltara/DocumentDetail/ExtractedRows.hpp"
#include "Zeltara/DocumentDetail/PaneRules.hpp"

namespace zeltara {
namespace {

using zelt::FileType;
using zelt::IndexStatus;

// Builds the row these tests start from, with just the status and the other-person text left to
// the caller. The file type is pdf whatever the file name says, and the name ends in an extension
// that matches no import rule. A test that needs another type or name sets that field afterwards;
// changing filename does not change path.
DocRow row(IndexStatus status, std::optional<std::string> aboutOther = std::nullopt) {
    DocRow r;
    r.id = "0123456789abcdef";
    r.title = "Blood count";
    r.filename = "scan.XYZ";
    r.path = "Labs/scan.XYZ";
    r.fileType = FileType::pdf;
    r.status = status;
    r.aboutOther = std::move(aboutOther);
    return r;
}

TEST(DocumentBanner, TheFirstCaseThatAppliesWins) {
    // Each case gives a status, whether the row carries a text about another person, and the
    // banner expected. Read in pairs, the cases fix the ranking: ignored stays ignored with that
    // text set, while duplicate, locked, failed and processed all give way to aboutOther.
    const std::vector<std::tuple<IndexStatus, bool, BannerKind>> cases{
        {IndexStatus::processed, false, BannerKind::none},
        {IndexStatus::new_, false, BannerKind::none},
        {IndexStatus::ignored, false, BannerKind::ignored},
        {IndexStatus::ignored, true, BannerKind::ignored},
        {IndexStatus::duplicate, false, BannerKind::duplicate},
        {IndexStatus::duplicate, true, BannerKind::aboutOther},
        {IndexStatus::locked, false, BannerKind::locked},
        {IndexStatus::locked, true, BannerKind::aboutOther},
        {IndexStatus::unsupported, false, BannerKind::unsupported},
        {IndexStatus::failed, false, BannerKind::failed},
        {IndexStatus::failed, true, BannerKind::aboutOther},
        {IndexStatus::processed, true, BannerKind::aboutOther},
    };
    for (const auto& [status, other, kind] : cases) {
        // The flag becomes either a text or nullopt, as the row stores no separate flag. The
        // status and flag are streamed because a failure inside the loop would not otherwise tell
        // which case it was.
        EXPECT_EQ(banner::choose(row(status, other ? std::optional<std::string>("It names Ema.") : std::nullopt)), kind)
            << zelt::toString(status) << " " << other;
    }
    // A spreadsheet imported as a measurement log has been read as one.
    DocRow log = row(IndexStatus::unsupported);
    log.importedLog = true;
    EXPECT_EQ(banner::choose(log), BannerKind::importedLog);
    // importedLog is still set here, so this step shows that the text about another person ranks
    // above an imported log.
    log.aboutOther = "It names Ema.";
    EXPECT_EQ(banner::choose(log), BannerKind::aboutOther);
    // Delimited text may be imported instead of being read, or after it was read as a document
    // (the banner says which); once imported it is a log, also when it was read as a document.
    DocRow table = row(IndexStatus::new_);
    // The file type is still pdf, so it is the .csv name that brings up the import offer: the same
    // new_ row named scan.XYZ gets no banner in the table above.
    table.filename = "Tlak.csv";
    EXPECT_EQ(banner::choose(table), BannerKind::logImport);
    EXPECT_EQ(banner::logImportText(table), banner::logImportNewText);
    table.status = IndexStatus::processed;
    EXPECT_EQ(banner::choose(table), BannerKind::logImport);
    EXPECT_EQ(banner::logImportText(table), banner::logImportReadText);
    // The status stays processed and the name stays .csv, so the import offer would apply too; the
    // imported flag has to be checked before it.
    table.importedLog = true;
    EXPECT_EQ(banner::choose(table), BannerKind::importedLog);
    // A missing file gets no banner even with the imported flag and the .csv name both still set,
    // so missing has to be ruled out before either of them is looked at.
    table.status = IndexStatus::missing;
    EXPECT_EQ(banner::choose(table), BannerKind::none);
}

TEST(DocumentBanner, TextsNameTheCase) {
    DocRow duplicate = row(IndexStatus::duplicate);
    // The name in the quotes falls back in steps: the title passed in, then the id in duplicateOf,
    // then nothing. With neither, the sentence keeps its empty quotes.
    EXPECT_EQ(banner::duplicateText(duplicate, std::nullopt), "Another version of “”.");
    duplicate.duplicateOf = "fedcba9876543210";
    EXPECT_EQ(banner::duplicateText(duplicate, std::nullopt), "Another version of “fedcba9876543210”.");
    EXPECT_EQ(banner::duplicateText(duplicate, std::string("Yearly tests")), "Another version of “Yearly tests”.");
    EXPECT_EQ(banner::unsupportedText("scan.XYZ"), "This file type (.XYZ) can't be read yet.");
    // The dot in the folder name must not count as the start of an extension. Searching the whole
    // path for the last dot would give ".b/noext"; the expected extension is empty, which leaves
    // the bare dot.
    EXPECT_EQ(banner::unsupportedText("a.b/noext"), "This file type (.) can't be read yet.");
    // Without a statusDetail the general sentence stands in; once one is set, as below, it is
    // shown unchanged with nothing put before it.
    EXPECT_EQ(banner::failedText(row(IndexStatus::failed)), "Processing failed.");
    DocRow failed = row(IndexStatus::failed);
    failed.statusDetail = "scan.XYZ: the model service did not answer";
    EXPECT_EQ(banner::failedText(failed), "scan.XYZ: the model service did not answer");
    EXPECT_EQ(banner::aboutOtherText("It names Ema."),
              "This looks like someone else's record. It names Ema. Its results, diagnoses and dates are left out of "
              "your data; the page text below is only what the document says.");

    // The extension is matched whatever its case, so .XLSX is offered like a lower-case one. The
    // .pages case guards against offering import for every office file.
    EXPECT_TRUE(banner::offersImport("Readings.XLSX"));
    EXPECT_TRUE(banner::offersImport("log.numbers"));
    EXPECT_FALSE(banner::offersImport("letter.pages"));
    EXPECT_TRUE(banner::offersImport("Tlak.csv"));
    DocRow sheet = row(IndexStatus::unsupported);
    sheet.filename = "Readings.XLSX";
    EXPECT_EQ(banner::unreadableHint(sheet),
              "Spreadsheet — if it is a log of readings (date + blood pressure, weight, glucose…), choose Import.");
    // The name is still a spreadsheet's, so the imported flag has to be looked at before the name;
    // otherwise the hint would go on suggesting a first import.
    sheet.importedLog = true;
    EXPECT_EQ(banner::unreadableHint(sheet),
              "Its readings are in Labs & Vitals. Choose Import above to read the file again after a change.");
    // The flag is cleared again so that the .odt name alone decides the next hint. After that only
    // the status changes, and ignored gives an empty hint.
    sheet.importedLog = false;
    sheet.filename = "notes.odt";
    EXPECT_EQ(banner::unreadableHint(sheet), "This file type can't be read. Export it as PDF to import it, or ignore it.");
    sheet.status = IndexStatus::ignored;
    EXPECT_EQ(banner::unreadableHint(sheet), "");
}

// Before Unlock the pane names a place for the password only where one is known: the settings
// file where no keyring answers, or where passwords saved before are kept. A keyring that
// answers but holds none may still refuse the save; so may one that holds only the key.
TEST(DocumentBanner, TheLockedPaneNamesOnlyAPlaceItKnows) {
    // The beginning shared by all the cases. It has no final stop, because each expected text ends
    // it either with "." or with "; " and a place.
    const std::string saved =
        "Enter the PDF's password above to read it. The password is saved and tried on other protected PDFs too";
    // The place alone does not decide the text. With keyring or fileKeyringRefused, a place is
    // named only when passwords is not empty; with fileNoKeyring the file is named even though no
    // password is saved yet.
    const struct {
        const char* name;
        zelt::SecretsPlace place;
        std::vector<std::string> passwords;
        std::string settingsFile;
        std::string expected;
    } cases[] = {
        {"nothing saved yet", zelt::SecretsPlace::undecided, {}, "/home/ema/.config/Zelt/settings.json", saved + "."},
        {"a keyring with the key alone", zelt::SecretsPlace::keyring, {}, "/home/ema/.config/Zelt/settings.json",
         saved + "."},
        {"a keyring with saved passwords", zelt::SecretsPlace::keyring, {"x"}, "/home/ema/.config/Zelt/settings.json",
         saved + "; saved passwords are kept in the system keyring."},
        {"a keyring that refused saved passwords", zelt::SecretsPlace::fileKeyringRefused, {"x"},
         "/home/ema/.config/Zelt/settings.json",
         saved + "; saved passwords are kept in ~/.config/Zelt/settings.json (mode 600), as the system keyring did "
                 "not store them."},
        {"a keyring that refused the key alone", zelt::SecretsPlace::fileKeyringRefused, {},
         "/home/ema/.config/Zelt/settings.json", saved + "."},
        {"no keyring, settings outside the home folder", zelt::SecretsPlace::fileNoKeyring, {},
         "/srv/zelt/settings.json", saved + "; no system keyring answers, so it goes to /srv/zelt/settings.json (mode 600)."},
    };
    for (const auto& c : cases) {
        // The settings are filled in by hand, so no keyring or file is read. The home folder is
        // passed as an argument: a settings file below it is shortened to "~/…", and the one under
        // /srv is written out whole.
        zelt::Settings settings;
        settings.secretsPlace = c.place;
        settings.pdfPasswords = c.passwords;
        settings.settingsFile = c.settingsFile;
        EXPECT_EQ(banner::lockedPaneText(settings, "/home/ema"), c.expected) << c.name;
    }
}

TEST(DocumentHeaderTexts, ChipsSummaryAndProcessingMenu) {
    // Underscores become spaces and each word gets one capital, with the rest lowered:
    // "DISCHARGE_summary" turns into "Discharge Summary", not "DISCHARGE Summary".
    EXPECT_EQ(doctext::documentType("lab_report"), "Lab Report");
    EXPECT_EQ(doctext::documentType("DISCHARGE_summary"), "Discharge Summary");
    // The list is split at semicolons, trimmed, cleared of blanks and cut to four. Here six parts
    // lose the blank one, which leaves five, and "b" is dropped as the fifth. The blank must go
    // before the cut, or "a" would be lost too.
    EXPECT_EQ(doctext::specialties(std::string("cardiology; ; internal medicine;neurology;a;b")),
              (std::vector<std::string>{"cardiology", "internal medicine", "neurology", "a"}));
    EXPECT_TRUE(doctext::specialties(std::nullopt).empty());
    // 160 characters is the longest summary that still counts as short; the next one tips it over.
    EXPECT_FALSE(doctext::summaryIsLong(std::string(160, 'x')));
    EXPECT_TRUE(doctext::summaryIsLong(std::string(161, 'x')));
    std::string accented;
    for (int i = 0; i < 160; ++i) accented += "é";  // 320 bytes, 160 characters
    // The limit counts characters, not bytes. A byte count would see twice the limit here and call
    // an accented summary long at half its length.
    EXPECT_FALSE(doctext::summaryIsLong(accented));

    DocRow both = row(IndexStatus::processed);
    EXPECT_EQ(doctext::providerLine(both), std::nullopt);
    both.provider = "MUDr. Nováková";
    both.facility = "Nemocnica";
    EXPECT_EQ(doctext::providerLine(both), "MUDr. Nováková · Nemocnica");
    // A provider of blanks counts as absent. With the facility cleared as well there is nothing to
    // join, so the result is nullopt and not an empty line or a lone separator.
    both.provider = "  ";
    both.facility.reset();
    EXPECT_EQ(doctext::providerLine(both), std::nullopt);

    EXPECT_FALSE(doctext::processingEnabled(row(IndexStatus::locked), false));
    EXPECT_EQ(doctext::processingHelp(row(IndexStatus::locked)), "Enter the PDF's password first");
    DocRow unsupported = row(IndexStatus::unsupported);
    unsupported.fileType = FileType::unsupported;
    EXPECT_FALSE(doctext::processingEnabled(unsupported, false));
    // The help text does not follow the enabled state: processing is off for this row, yet the
    // general text is returned. The locked row is the one that gets a reason of its own.
    EXPECT_EQ(doctext::processingHelp(unsupported), "Process with the LLM");
    EXPECT_TRUE(doctext::processingEnabled(row(IndexStatus::failed), false));
    // Only the second argument differs from the line before, so true turns processing off even for
    // a status that allows it.
    EXPECT_FALSE(doctext::processingEnabled(row(IndexStatus::failed), true));
    EXPECT_EQ(doctext::conversationText(3), "Show the conversation (3 messages)");
}

// Accepted are a year, a year and month, or a full day, with blanks around them trimmed, and also
// an empty field. Days are checked against the calendar: 2000 is a leap year as it divides by 400,
// while 1900 divides by 100 but not by 400, so its 29 February is refused. Months and days need
// two digits, and full-width digits do not count as digits.
TEST(DocumentOverrideDate, OnlyRealDaysInThreeShapesAreAccepted) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"", true},             {"   ", true},          {"2021", true},           {" 2021-03 ", true},
        {"2021-03-31", true},   {"2024-02-29", true},   {"2000-02-29", true},     {"2023-02-29", false},
        {"1900-02-29", false},  {"2021-04-31", false},  {"2021-13", false},       {"2021-00", false},
        {"2021-03-00", false},  {"0000", false},        {"March 2021", false},    {"21-03-01", false},
        {"2021-3-1", false},    {"2021/03/01", false},  {"2021-03-01-01", false}, {"2021-", false},
        {"２０２１", false},     {"2021-03-01T10:00", false},
    };
    for (const auto& [typed, fine] : cases) {
        const auto problem = doctext::overrideDateProblem(typed);
        EXPECT_EQ(!problem.has_value(), fine) << typed;
        if (problem) {
            // Every refusal carries the same message, whether the shape or the day itself is
            // wrong.
            EXPECT_EQ(*problem, doctext::overrideDateMessage);
        }
    }
}

TEST(DocumentDetailsRows, FileRowsAndProcessingRows) {
    DocRow doc = row(IndexStatus::processed);
    // Ignores the instant it is given and returns a fixed text, so the expected rows do not depend
    // on time zone or locale.
    const auto when = [](zelt::Instant) { return std::string("12/11/2026 10:00"); };
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Without a record there are just the four rows that come from the document itself; values
    // that are not known show a dash, and their rows stay.
    EXPECT_EQ(doctext::fileRows(doc, std::nullopt, when),
              (Rows{{"Path", "Labs/scan.XYZ"}, {"Document ID", "0123456789abcdef"}, {"Pages", "—"}, {"Date source", "—"}}));

    doc.pageCount = 3;
    doc.docDateSource = "user";
    // The second argument is the 16-character id followed by 48 zeros, 64 characters that begin
    // with the document's id.
    zelt::RecordFile record(doc.id, doc.id + std::string(48, '0'), doc.filename, zelt::FileType::pdf, 1, std::nullopt);
    record.processing = zelt::ProcessingInfo{};
    // Only the input count is set. The model and the processing time then show as dashes, while
    // the output count shows as 0.
    record.processing->inputTokens = 12000;
    const Rows rows = doctext::fileRows(doc, record, when);
    EXPECT_EQ(rows, (Rows{{"Path", "Labs/scan.XYZ"}, {"Document ID", "0123456789abcdef"}, {"Pages", "3"},
                          {"Date source", "user"}, {"Model", "—"}, {"Processed", "—"}, {"Tokens", "12000 in / 0 out"}}));
    record.processing->ocrModel = "gpt-x";
    // A default-built instant still counts as a set value, so the row goes from the dash to the
    // formatted text. Rows 4 and 5 are the model and the time, as the four file rows come first.
    record.processing->processedAt = zelt::Instant{};
    EXPECT_EQ(doctext::fileRows(doc, record, when)[4].second, "gpt-x");
    EXPECT_EQ(doctext::fileRows(doc, record, when)[5].second, "12/11/2026 10:00");
}

TEST(DocumentExtractedRows, SectionsInTheirOrderWithTheirTexts) {
    zelt::Extraction e;
    EXPECT_TRUE(extractedSections(e).empty());
    zelt::ExtractedMedication medication;
    medication.name = "Ramipril";
    medication.route = "oral";
    medication.status = "current";
    // The lists are filled in a different order from the one expected below, medications before
    // dates for instance, so the headers show the order that extractedSections gives.
    e.medications = {medication};
    e.dates = {{"2026-09", "follow_up_planned", "Control", 4}};
    zelt::ExtractedObservation glucose;
    glucose.page = 3;
    glucose.name = "Glucose";
    glucose.valueText = "5.4";
    glucose.unit = "mmol/L";
    glucose.refRange = "3.9-5.6";
    glucose.flag = "high";
    // This observation has no unit and no page, and its flag differs from the first one's in its
    // capital letter.
    zelt::ExtractedObservation note;
    note.name = "Note";
    note.valueText = "neg";
    note.refRange = "neg";
    note.flag = "High";
    e.observations = {glucose, note};
    zelt::ExtractedCondition condition;
    condition.name = "Hypertension";
    condition.icd10 = "I10";
    condition.status = "active";
    e.conditions = {condition};
    zelt::ExtractedProcedure procedure;
    procedure.name = "Appendectomy";
    e.procedures = {procedure};
    zelt::ExtractedEvent visit;
    visit.date = "2026-09-07";
    visit.title = "Visit";
    visit.summary = "Seen in clinic";
    visit.pageStart = 2;
    e.events = {visit};

    const auto sections = extractedSections(e);
    std::vector<std::string> headers;
    for (const auto& s : sections) headers.push_back(s.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"Dates", "Results & measurements", "Conditions", "Medications", "Procedures",
                                                 "Encounters in this file"}));
    // A date known to the month is shown without a day, and the underscores in the kind of date
    // become spaces.
    EXPECT_EQ(sections[0].rows[0], (ExtractedRow{"Sep 2026", "Control", "follow up planned", 4}));
    EXPECT_EQ(sections[1].rows[0], (ExtractedRow{"Glucose", "5.4 mmol/L  (ref 3.9-5.6)", "high", 3, true}));
    // The three spaces are expected: value, one space, an empty unit, then two spaces before the
    // bracket. With a unit, as in the row above, two remain. The flag text is passed on as
    // written, but "High" gives false in the fifth value where "high" gives true.
    EXPECT_EQ(sections[1].rows[1], (ExtractedRow{"Note", "neg   (ref neg)", "High", std::nullopt, false}));
    EXPECT_EQ(sections[2].rows[0].middle, "I10");
    EXPECT_EQ(sections[3].rows[0].middle, "oral");
    // A procedure without a date says "Undated" in the middle column, which is not left empty.
    EXPECT_EQ(sections[4].rows[0], (ExtractedRow{"Appendectomy", "Undated", "", std::nullopt}));
    // The day loses its leading zero, the page comes from pageStart, and the sixth value is true
    // for an encounter, unlike in the rows compared above.
    EXPECT_EQ(sections[5].rows[0], (ExtractedRow{"7 Sep 2026", "Visit", "Seen in clinic", 2, false, true}));
}

TEST(DocumentPaneRules, PreviewTextCaseAndPages) {
    DocRow pdf = row(IndexStatus::new_);
    DocRow image = row(IndexStatus::processed);
    image.fileType = FileType::image;
    DocRow text = row(IndexStatus::processed);
    text.fileType = FileType::text;
    using pane::Preview;
    // The three PDF cases share their last two arguments. With the first flag false the preview is
    // still opening; once it is true, the second flag decides between the PDF and no preview.
    EXPECT_EQ(pane::choosePreview(pdf, false, false, true, true), Preview::opening);
    EXPECT_EQ(pane::choosePreview(pdf, true, true, true, true), Preview::pdf);
    EXPECT_EQ(pane::choosePreview(pdf, true, false, true, true), Preview::none);
    EXPECT_EQ(pane::choosePreview(image, false, false, true, false), Preview::image);
    // A picture does not have to end without a preview: with these flags it falls back to its
    // text.
    EXPECT_EQ(pane::choosePreview(image, true, false, false, false), Preview::text);
    EXPECT_EQ(pane::choosePreview(text, false, false, true, false), Preview::text);
    EXPECT_EQ(pane::choosePreview(text, true, false, true, true), Preview::none);

    DocRow unreadable = row(IndexStatus::ignored);
    unreadable.fileType = FileType::unsupported;
    EXPECT_EQ(pane::chooseTextCase(row(IndexStatus::locked), true), pane::TextCase::locked);
    // Only the second argument changes from the line before. With false even a locked row gets the
    // pages case, so the locked status alone does not hide the text.
    EXPECT_EQ(pane::chooseTextCase(row(IndexStatus::locked), false), pane::TextCase::pages);
    EXPECT_EQ(pane::chooseTextCase(unreadable, true), pane::TextCase::unreadable);
    EXPECT_EQ(pane::chooseTextCase(row(IndexStatus::failed), true), pane::TextCase::notTranscribed);

    zelt::PageFile english;
    english.transcription = "Hello";
    zelt::PageFile slovak;
    slovak.transcription = "Ahoj";
    slovak.translationEn = "Hi";
    EXPECT_EQ(pane::pageText(slovak, "en"), "Hi");
    EXPECT_EQ(pane::pageText(slovak, "orig"), "Ahoj");
    // A page without a translation shows its transcription under "en", so the tab is not blank for
    // a document already in English.
    EXPECT_EQ(pane::pageText(english, "en"), "Hello");
    EXPECT_TRUE(pane::showsEnglishNote({english}, "en"));
    EXPECT_FALSE(pane::showsEnglishNote({english}, "orig"));
    // One page with a translation is enough to drop the note for the whole document, though the
    // other page has none.
    EXPECT_FALSE(pane::showsEnglishNote({english, slovak}, "en"));
    EXPECT_EQ(pane::requestedPage(0), 1);
    // Requests below 1 are raised to 1, negative ones included; there is no upper limit here, as
    // the function is not told how many pages there are.
    EXPECT_EQ(pane::requestedPage(-4), 1);
    EXPECT_EQ(pane::requestedPage(5), 5);
}

}  // namespace
}  // namespace zeltara
