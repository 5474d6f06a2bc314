// The sample library's own mail stores, as the build generated them: what the mail import
// lists and finds in them with the sample's import state, an import from its Thunderbird
// profile, and that the scan of the Medical folder never took them for documents.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

#ifdef ZELT_SAMPLE_LIBRARY
const fs::path sample = ZELT_SAMPLE_LIBRARY;
#else
// Without the macro the path is empty, which SetUp takes as a reason to skip.
const fs::path sample;
#endif

// Gives each test the mail places inside the shipped sample. They are built before SetUp runs,
// even when the sample is absent, which does no harm as joining paths does not touch the disk.
class SampleMailStores : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on the
        // folder being there.
        if (sample.empty() || !fs::is_directory(sample / "Mail stores")) GTEST_SKIP() << "this build made no sample library";
    }
    // As scripts point "Zelt_MAIL_ROOT" at it.
    MailImport::MailPlaces places{sample / "no home", sample / "Mail stores"};
};

}  // namespace

TEST_F(SampleMailStores, ListsTheThunderbirdProfileAndTheMaildir) {
    // The account is part of each line because two mailboxes are called Inbox. The comparison also
    // fixes the order, on which the next test depends when it takes the first mailbox.
    std::vector<std::string> listed;
    for (const MailImport::Mailbox& m : MailImport::mailboxes(places)) {
        listed.push_back(m.name + " | " + m.account + " | " + std::to_string(m.messageCount));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Inbox | Local Folders | 7", "INBOX | imap.posta.example | 1",
                                                "Inbox | Maildir | 2", "INBOX/Lekári | imap.posta.example | 1",
                                                "Zdravie | Maildir | 1"}));

    Library library(LibraryPaths(sample), true);
    // Document paths are relative to the library folder, so the pattern matches whatever lies
    // below "Mail stores".
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents WHERE path LIKE 'Mail stores/%'", {}), 0);
}

TEST_F(SampleMailStores, ItsInboxShowsWhatWasImportedWhatIsNewAndWhatIsLeftOutAndImports) {
    // The import writes only into "Mail" and the import state: a Medical folder with copies
    // of those is enough.
    test::TempDir temp;
    const LibraryPaths paths(temp / "Medical");
    // Has to come before the copies, as neither fs::copy nor fs::copy_file creates missing parent
    // folders.
    fs::create_directories(paths.dataDir());
    fs::copy(sample / "Mail", temp / "Medical" / "Mail");
    fs::copy_file(MailImport::State::filePath(LibraryPaths(sample)), MailImport::State::filePath(paths));

    // The first mailbox is the Inbox of Local Folders, with seven messages.
    const MailImport::Mailbox inbox = MailImport::mailboxes(places).front();
    // Loaded only after the state file was copied, so it reflects the sample's earlier import.
    const MailImport::State state = MailImport::State::load(paths);
    EXPECT_EQ(state.lastMailbox, "Inbox");
    const std::vector<MailImport::Message> messages = MailImport::scan(inbox, temp / "Medical" / "Mail", state).messages;
    // Keyed by subject, so messages sharing one would collapse into a single entry; here seven
    // messages give seven entries.
    std::map<std::string, std::string> statuses;
    for (const MailImport::Message& m : messages) {
        // An importable message shows how it was classed, any other its status text: the file it
        // was saved as, or why it is left out.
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

    // All seven messages are handed over, yet just two are imported, matching the two importable
    // ones above: two were imported before and three are left out.
    const MailImport::ImportOutcome outcome = MailImport::importMessages(messages, inbox, paths, false);
    EXPECT_EQ(outcome.result.messages, 2);
    EXPECT_EQ(outcome.result.attachments, 1);
    EXPECT_TRUE(fs::is_regular_file(temp / "Medical" / "Mail" / "2026-11-13 - Výsledky 12.11.2026.pdf"));
    EXPECT_EQ(outcome.state.rules.familyMembers, std::vector<std::string>{"Ema"});
    // Read from the outcome because state is const and predates the import. Four fits the two
    // messages already shown with a file name plus the two added now.
    EXPECT_EQ(outcome.state.imported.size(), 4u);
}
