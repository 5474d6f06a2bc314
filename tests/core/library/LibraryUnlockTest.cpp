/*
 * Exercises unlocking a password-protected PDF and checks that the record file, the database row
 * and the saved password list agree afterwards. A fixture writes a PDF into a temporary folder and
 * registers a record for it without a scan; each test then calls unlock and inspects what changed.
 * The settings object lasts for a whole test, so a later unlock sees the passwords that earlier
 * ones added.
 */
#include <gtest/gtest.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// The library is built from medical's path, so medical has to stay declared before it; being
// destroyed in reverse order, the library also goes before its folder.
struct UnlockLibrary : ::testing::Test {
    test::TempDir medical;
    test::TempDir config;
    test::ScopedEnvironment environment;
    Library library{LibraryPaths(medical.path()), false};
    Settings settings;

    void SetUp() override {
        // Settings are looked for under this temporary directory, so the checks for settings.json
        // don't depend on the settings of whoever runs the tests.
        environment.set("XDG_CONFIG_HOME", config.path().string());
        environment.set("Zelt_NO_KEYCHAIN", "1");
    }

    // A two-page PDF with a record of the given status; encrypted when `password` is given.
    std::string addPDF(const std::string& name, const std::string& status, std::optional<std::string> password) {
        // The name is part of the page text, so PDFs with different names get different digests
        // and therefore different ids.
        const std::string bytes = test::pdfBytes({{.text = "one " + name}, {.text = "two"}});
        const fs::path file = medical / name;
        if (password) {
            test::writeBytes(medical / "plain.tmp", bytes);
            test::encryptPDF(medical / "plain.tmp", file, *password);
            fs::remove(medical / "plain.tmp");
        } else {
            test::writeBytes(file, bytes);
        }
        // Hashes the finished file, so a locked PDF is known by its encrypted bytes. The id is the
        // first 16 of the 64 hex digits.
        const std::string hash = Library::sha256(file);
        RecordFile record(hash.substr(0, 16), hash, name, FileType::pdf, 1, std::nullopt);
        record.status = parse<DocumentStatus>(status).value();
        if (status == "locked") record.statusDetail = name + " is password-protected";
        library.saveRecord(record);
        library.index(record.id);
        return record.id;
    }

    // Reads the settings afresh instead of using the fixture's object, which shows that a password
    // was really stored.
    std::vector<std::string> savedPasswords() { return Settings::load().pdfPasswords; }
};

}  // namespace

TEST_F(UnlockLibrary, TheRightPasswordUnlocksOnceAndIsSavedOnce) {
    const std::string id = addPDF("locked.pdf", "locked", "sesame");
    try {
        library.unlock(id, "wrong", settings);
        ADD_FAILURE() << "a wrong password unlocked the PDF";
    } catch (const ManagementError& error) {
        EXPECT_STREQ(error.what(), "That password didn't unlock the PDF.");
    }
    // A failed attempt leaves no trace in memory, on disk or in the record.
    EXPECT_TRUE(settings.pdfPasswords.empty());
    EXPECT_FALSE(fs::exists(LibraryPaths::supportDir() / "settings.json"));
    EXPECT_EQ(library.loadRecord(id)->pageCount, std::nullopt);

    // The answer says where the password went, only when it was saved.
    EXPECT_EQ(library.unlock(id, "sesame", settings), SecretsPlace::fileNoKeyring);
    EXPECT_EQ(settings.secretsPlace, SecretsPlace::fileNoKeyring);
    // The password is already in the list, so nothing is saved and no place is reported.
    EXPECT_EQ(library.unlock(id, "sesame", settings), std::nullopt);
    EXPECT_EQ(settings.pdfPasswords, std::vector<std::string>{"sesame"});
    EXPECT_EQ(savedPasswords(), std::vector<std::string>{"sesame"});
    const RecordFile record = *library.loadRecord(id);
    EXPECT_EQ(record.pageCount, 2);
    EXPECT_EQ(record.status, DocumentStatus::new_);
    EXPECT_EQ(record.statusDetail, std::nullopt);
    EXPECT_EQ(library.db().scalar("SELECT page_count FROM documents WHERE id = ?", {id}), 2);
}

TEST_F(UnlockLibrary, OtherStatusesStayAndAnOpenPDFCountsAsUnlocked) {
    const std::string failed = addPDF("failed.pdf", "failed", "sesame");
    // Unlocking fills in the page count, but a failed document doesn't become new the way a locked
    // one does.
    library.unlock(failed, "sesame", settings);
    EXPECT_EQ(library.loadRecord(failed)->status, DocumentStatus::failed);
    EXPECT_EQ(library.loadRecord(failed)->pageCount, 2);

    const std::string open = addPDF("open.pdf", "new", std::nullopt);
    library.unlock(open, "anything", settings);
    EXPECT_EQ(library.loadRecord(open)->pageCount, 2);
    // "anything" is saved too, although the PDF opens without a password; new entries go to the
    // end.
    EXPECT_EQ(settings.pdfPasswords, (std::vector<std::string>{"sesame", "anything"}));
}

TEST_F(UnlockLibrary, AFileThatIsNoPDFOrARecordThatIsMissingFails) {
    test::put(medical / "broken.pdf", "not a PDF at all");
    // 16 digits and 48 zeros give a digest of the full 64 characters, with the id as its start, as
    // in addPDF.
    RecordFile record("0123456789abcdef", "0123456789abcdef" + std::string(48, '0'), "broken.pdf", FileType::pdf, 1, std::nullopt);
    library.saveRecord(record);
    try {
        library.unlock(record.id, "x", settings);
        ADD_FAILURE() << "no error";
    } catch (const RenderError& error) {
        EXPECT_EQ(error, RenderError::unreadable("broken.pdf"));
    }
    EXPECT_THROW(library.unlock("ffffffffffffffff", "x", settings), ManagementError);
    EXPECT_TRUE(settings.pdfPasswords.empty());
}

TEST_F(UnlockLibrary, ABlankPasswordIsNeverSaved) {
    const std::string locked = addPDF("locked.pdf", "locked", "sesame");
    for (const std::string blank : {"", "  ", "\t"}) {
        // The brackets make an empty or whitespace password visible in a failure message.
        EXPECT_THROW(library.unlock(locked, blank, settings), ManagementError) << "[" << blank << "]";
    }
    // An open PDF counts as unlocked, but a blank password still joins no list.
    const std::string open = addPDF("open.pdf", "new", std::nullopt);
    for (const std::string blank : {"", "  "}) library.unlock(open, blank, settings);
    EXPECT_EQ(library.loadRecord(open)->pageCount, 2);
    EXPECT_TRUE(settings.pdfPasswords.empty());
    EXPECT_FALSE(fs::exists(LibraryPaths::supportDir() / "settings.json"));
}
