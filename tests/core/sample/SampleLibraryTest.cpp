// The shipped sample library, as the build generated it: it opens without being changed, its
// index rebuilds from its record files to the same rows, the data-quality review shows the
// few findings it was made to show, and the mail import finds what it was made to find in its
// own mail stores.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQuality.hpp"
#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

#ifdef ZELT_SAMPLE_LIBRARY
const fs::path sample = ZELT_SAMPLE_LIBRARY;
#else
const fs::path sample;
#endif

// Path, size and modification time of every file and folder below `root`.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string size = entry.is_regular_file() ? std::to_string(entry.file_size()) : "folder";
        out[fs::relative(entry.path(), root).string()] =
            size + " " + std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    return out;
}

// Every row of the table as text, sorted; integer row identifiers are left out because a
// rebuild may number rows afresh.
std::vector<std::string> rows(Database& db, const std::string& table) {
    std::vector<std::string> out;
    for (const Row& row : db.query("SELECT * FROM " + table, {})) {
        std::vector<std::pair<std::size_t, std::string>> columns;
        for (const auto& [name, position] : *row.index) columns.emplace_back(position, name);
        std::sort(columns.begin(), columns.end());
        std::string line;
        for (const auto& [position, name] : columns) {
            if (name == "id" && row.integer(name) && table != "documents") continue;
            line += name + "=" + row.string(name).value_or("NULL") + "; ";
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::int64_t count(Library& library, const std::string& sql) { return library.db().scalar(sql, {}); }

class SampleLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        if (sample.empty() || !fs::is_directory(sample / "Zelt" / "Data")) {
            GTEST_SKIP() << "this build made no sample library";
        }
    }
    // Its mail stores, as scripts point "Zelt_MAIL_ROOT" at them.
    static MailImport::MailPlaces mailPlaces() { return {sample / "no home", sample / "Mail stores"}; }
};

}  // namespace

TEST_F(SampleLibrary, OpensReadOnlyUnchangedAndHoldsWhatTheScreensShow) {
    const auto before = tree(sample);
    {
        Library library(LibraryPaths(sample), true);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents"), 43);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE status = 'processed'"), 38);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE status = 'new'"), 2);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE status = 'locked'"), 1);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE status = 'unsupported'"), 2);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE about_other IS NOT NULL"), 2);
        EXPECT_EQ(count(library, "SELECT COUNT(DISTINCT language) FROM documents WHERE language IS NOT NULL"), 4);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM imaging_studies"), 2);
        // Two years of the phone's export: daily sums, readings, runs and four ECGs.
        EXPECT_EQ(count(library, "SELECT COUNT(DISTINCT date) FROM health_daily"), 731);  // the first night begins the day before
        EXPECT_GT(count(library, "SELECT COUNT(*) FROM health_samples"), 7000);
        EXPECT_GT(count(library, "SELECT COUNT(*) FROM health_workouts"), 200);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM health_ecg"), 4);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM health_samples WHERE type LIKE 'HKCategoryTypeIdentifier%Event'"), 7);
        EXPECT_EQ(count(library, "SELECT COUNT(DISTINCT date) FROM health_daily WHERE type = 'HKQuantityTypeIdentifierHeartRateVariabilitySDNN'"), 730);
        EXPECT_GT(count(library, "SELECT COUNT(*) FROM observations WHERE flag = 'high'"), 10);
        EXPECT_GT(count(library, "SELECT COUNT(*) FROM manual_measurements"), 700);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM observations WHERE unit = 'mg/dl'"), 6);
        // Planned visits after the day the library was made.
        EXPECT_GE(count(library, "SELECT COUNT(DISTINCT date) FROM dates WHERE kind = 'follow_up_planned' AND date > "
                                 "'2026-11-20'"),
                  3);
        EXPECT_EQ(count(library, "SELECT COUNT(*) FROM documents WHERE title = 'Skin check in Vienna — mole removed'"), 1);
        EXPECT_EQ(library.duplicateCandidates().size(), 1u);
    }
    EXPECT_EQ(tree(sample), before);
}

TEST_F(SampleLibrary, ItsDiscsHoldAChestCTSeriesAndAKneeRadiographThatDecode) {
    Library library(LibraryPaths(sample), true);
    std::vector<std::string> studies;
    for (const ImagingStudy& study : library.imagingStudies()) {
        std::string line = study.path + ": " + study.modality.value_or("?") + " " + study.studyDate.value_or("?");
        for (const DicomSeries& series : study.dicomSeries) line += " [" + std::to_string(series.imageCount) + "]";
        studies.push_back(line);
    }
    EXPECT_THAT(studies, ElementsAre("CT hrudníka 2024: CT 2024-03-18 [24]", "RTG kolena 2019: DX 2019-09-03 [1]"));

    const auto slice = DICOMFile::read(sample / "CT hrudníka 2024/CD/DICOM/S0002/IM0012");
    ASSERT_TRUE(slice);
    const DICOMPixels pixels = slice->pixels(0);
    EXPECT_EQ(pixels.width, 128);
    EXPECT_FLOAT_EQ(pixels.minimum, -1000);  // air around the body, in Hounsfield units
    EXPECT_FLOAT_EQ(pixels.maximum, 900);    // the calcified granuloma

    // The export beside the discs: the CT's slices as one series, the two knees as pictures.
    const auto found = library.imagingStudies();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(found[0].sliceStacks().size(), 1u);
    EXPECT_EQ(found[0].sliceStacks()[0].displayName(), "Axial 5 mm");
    EXPECT_EQ(found[0].sliceStacks()[0].files.size(), 24u);
    // The CT disc's own viewer, its slices kept out of the study's stacks.
    ASSERT_EQ(found[0].viewers.size(), 1u);
    EXPECT_EQ(found[0].viewers[0].title, "CT hrudníka 2024 · Chest slice viewer");
    EXPECT_EQ(found[0].viewers[0].path, "CT hrudníka 2024/3D/viewer.html");
    EXPECT_EQ(found[0].viewers[0].preview, "CT hrudníka 2024/3D/viewer-preview.png");
    EXPECT_THAT(found[1].pictureFiles(),
                ElementsAre("RTG kolena 2019/RTG ľavé koleno.png", "RTG kolena 2019/RTG pravé koleno.png"));
}

// A copy, as the welcome and Settings make one, gives every file a new time: the phone's export
// it holds is still the one its library imported, and no import of it is offered.
TEST_F(SampleLibrary, ACopyOffersNoImportOfTheHealthExportItHolds) {
    test::TempDir dir;
    const fs::path copy = dir / "Sample Library";
    fs::copy(sample, copy, fs::copy_options::recursive);
    const fs::path zip = copy / "Health" / "export.zip";
    ASSERT_TRUE(fs::exists(zip));
    fs::last_write_time(zip, fs::last_write_time(sample / "Health" / "export.zip") + std::chrono::hours(24));
    Library library(LibraryPaths(copy), false);
    AppleHealthImporter importer(library);
    EXPECT_EQ(importer.findExports(), std::vector<fs::path>{zip});
    EXPECT_TRUE(importer.pendingExports().empty());
}

TEST_F(SampleLibrary, ItsIndexRebuildsToTheSameRows) {
    test::TempDir temp;
    const fs::path copy = temp / "Sample Library";
    fs::copy(sample, copy, fs::copy_options::recursive);
    Library library(LibraryPaths(copy), false);
    const std::vector<std::string> tables{"documents", "pages",      "dates",      "events",           "observations",
                                          "conditions", "medications", "procedures", "checkups",         "imaging_studies",
                                          "search",     "manual_measurements", "manual_imports", "health_samples",
                                          "health_daily", "health_workouts", "health_ecg"};
    std::map<std::string, std::vector<std::string>> before;
    for (const std::string& table : tables) before[table] = rows(library.db(), table);
    library.rebuildIndex();
    for (const std::string& table : tables) EXPECT_EQ(rows(library.db(), table), before[table]) << table;
}

TEST_F(SampleLibrary, TheDataQualityReviewListsWhatItWasMadeToShow) {
    Library library(LibraryPaths(sample), true);
    const auto today = Clinical::day(std::string("2026-11-20"));
    ASSERT_TRUE(today);
    std::vector<std::string> findings;
    for (const auto& section : DataQuality::report(library.db(), library.duplicateCandidates(), *today)) {
        for (const auto& finding : section.findings) findings.push_back(section.id + ": " + finding.title);
    }
    // The daughter's result and its e-mail, the vitamin D printed in a unit the chart does not
    // use, what is still unread (locked, waiting, unsupported; the measurement log has been
    // imported, so it is read) and the photo of a report kept beside the report.
    EXPECT_THAT(findings, ElementsAre("other: Blood count — Ema Hrebeňárová", "other: E-mail: Ema's blood results",
                                      "uncharted: Vitamin D 31 ng/ml",
                                      "unread: 2026-09-07 Výsledky (chránené).pdf", "unread: 2026-11-16 EKG záznam.pdf",
                                      "unread: 2026-11-18 Poukaz na rehabilitáciu.pdf",
                                      "unread: Rehabilitácia – cviky.pptx",
                                      "duplicates: Yearly blood and urine tests 2024"));
}

TEST_F(SampleLibrary, ItsMailStoresHoldAThunderbirdProfileAndAMaildirOutsideTheIndex) {
    std::vector<std::string> listed;
    for (const MailImport::Mailbox& m : MailImport::mailboxes(mailPlaces())) {
        listed.push_back(m.name + " | " + m.account + " | " + std::to_string(m.messageCount));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Inbox | Local Folders | 7", "INBOX | imap.posta.example | 1",
                                                "Inbox | Maildir | 2", "INBOX/Lekári | imap.posta.example | 1",
                                                "Zdravie | Maildir | 1"}));

    Library library(LibraryPaths(sample), true);
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents WHERE path LIKE 'Mail stores/%'", {}), 0);
}

TEST_F(SampleLibrary, ItsThunderbirdInboxShowsWhatWasImportedWhatIsNewAndWhatIsLeftOutAndImports) {
    // The import writes only into "Mail" and the import state: a Medical folder with copies
    // of those is enough.
    test::TempDir temp;
    const LibraryPaths paths(temp / "Medical");
    fs::create_directories(paths.dataDir());
    fs::copy(sample / "Mail", temp / "Medical" / "Mail");
    fs::copy_file(MailImport::State::filePath(LibraryPaths(sample)), MailImport::State::filePath(paths));

    const MailImport::Mailbox inbox = MailImport::mailboxes(mailPlaces()).front();
    const MailImport::State state = MailImport::State::load(paths);
    EXPECT_EQ(state.lastMailbox, "Inbox");
    const std::vector<MailImport::Message> messages = MailImport::scan(inbox, temp / "Medical" / "Mail", state).messages;
    std::map<std::string, std::string> statuses;
    for (const MailImport::Message& m : messages) {
        statuses[m.subject] = m.canImport() ? std::string(m.kind == MailImport::Kind::medical ? "medical" : "one term")
                                            : m.status.text;
    }
    EXPECT_EQ(statuses, (std::map<std::string, std::string>{
                            {"Výsledky vyšetrenia – Ema", "2026-03-04 - Výsledky vyšetrenia – Ema.txt"},
                            {"Potvrdenie termínu kontroly", "2026-10-27 - Potvrdenie termínu kontroly.txt"},
                            {"Faktúra za október", "legal or financial"},
                            {"Stretnutie spolužiakov", "no medical terms"},
                            {"Ospravedlnenie – Ema", "may be about someone else (\u201Cdcéra\u201D)"},
                            {"Výsledky laboratórneho vyšetrenia 12.11.2026", "medical"},
                            {"Pripomienka termínu", "one term"},
                        }));

    const MailImport::ImportOutcome outcome = MailImport::importMessages(messages, inbox, paths, false);
    EXPECT_EQ(outcome.result.messages, 2);
    EXPECT_EQ(outcome.result.attachments, 1);
    EXPECT_TRUE(fs::is_regular_file(temp / "Medical" / "Mail" / "2026-11-13 - Výsledky 12.11.2026.pdf"));
    EXPECT_EQ(outcome.state.rules.familyMembers, std::vector<std::string>{"Ema"});
    EXPECT_EQ(outcome.state.imported.size(), 4u);
}
