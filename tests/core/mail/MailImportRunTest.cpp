// An import as one step: what an import exported is saved in the import state also when it
// fails or is stopped, so trying again writes nothing twice; rules saved while an import runs
// are kept; two imports at once write each message once.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportJournal.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/FailingDiskFile.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/NamedPipe.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::TestMail;

namespace {

// Stands in for the mail program asked for an attachment that is not on disk.
class Fetcher final : public AttachmentFetcher {
public:
    bool fail = false;
    bool fetch(const std::string&, const std::string&, const std::string&, const fs::path& destination) override {
        if (fail) throw zelt::FileWriteError("No space left on device");
        std::ofstream(destination, std::ios::binary) << "fetched";
        return true;
    }
};

class ImportRun : public zelt::test::MailboxTest {
protected:
    zelt::LibraryPaths paths{temp / "Medical"};

    void SetUp() override {
        fs::create_directories(paths.dataDir());
        TestMail first;
        first.messageID = "<first@lab>";
        first.date = "Wed, 6 Mar 2024 10:00:00 +0100";
        first.subject = "Výsledky krvi";
        first.attachments = {{"krv.pdf", "application/pdf", "%PDF blood"}};
        add(first);
        // Its attachment is nowhere on disk: the mail program is asked for it.
        TestMail second;
        second.messageID = "<second@lab>";
        second.subject = "Výsledky moču";
        second.attachments = {{"moč.pdf", "application/pdf", ""}};
        add(second);
    }

    std::vector<Message> candidates() {
        std::vector<Message> found = scanned();
        EXPECT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].id, "first@lab");
        return found;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(destination)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Run under ThreadSanitizer as well.
class ImportRunConcurrency : public ImportRun {};

}  // namespace

TEST_F(ImportRun, AFailedOrStoppedImportKeepsWhatItExportedSoTryingAgainWritesNothingTwice) {
    for (const bool stopped : {false, true}) {
        fs::remove_all(destination);
        fs::remove(State::filePath(paths));
        const std::vector<Message> messages = candidates();
        Fetcher fetcher;
        fetcher.fail = !stopped;
        std::stop_source stop;
        // The Stop comes while the first message is saved; the export ends before the second.
        const zelt::Progress stopAtFirst = [&](const zelt::ProgressStep&) {
            if (stopped) stop.request_stop();
        };
        if (stopped) {
            EXPECT_THROW(importMessages(messages, mailbox(), paths, true, stopAtFirst, stop.get_token(), fetcher), zelt::Cancelled);
        } else {
            EXPECT_THROW(importMessages(messages, mailbox(), paths, true, {}, {}, fetcher), zelt::FileWriteError);
        }
        const State saved = State::load(paths);
        EXPECT_EQ(saved.imported, (std::map<std::string, std::string>{{"first@lab", "2024-03-06 - Výsledky krvi.txt"}}))
            << stopped;
        EXPECT_EQ(saved.lastMailbox, "INBOX");

        // Trying again with the same review, not scanned again: only the second is written.
        fetcher.fail = false;
        const ImportOutcome again = importMessages(messages, mailbox(), paths, true, {}, {}, fetcher);
        EXPECT_EQ(again.result.messages, 1) << stopped;
        EXPECT_EQ(files(), (std::vector<std::string>{"2024-03-05 - Výsledky moču.txt", "2024-03-05 - moč.pdf",
                                                     "2024-03-06 - Výsledky krvi.txt", "2024-03-06 - krv.pdf"}))
            << stopped;
        EXPECT_EQ(again.state.imported.size(), 2u);
    }
}

// Killed while it saves the second message, an import has already saved the first: after the
// user moved the exported files away, trying again writes only the second.
TEST_F(ImportRun, AKilledImportHasSavedWhatItExportedSoFar) {
    const std::vector<Message> messages = candidates();
    const int ended = zelt::test::signalEndingChild([&] {
        Fetcher fetcher;
        const zelt::Progress killAtSecond = [](const zelt::ProgressStep& step) {
            if (step.done == 1) ::kill(::getpid(), SIGKILL);
        };
        importMessages(messages, mailbox(), paths, true, killAtSecond, {}, fetcher);
    });
    ASSERT_EQ(ended, SIGKILL);
    EXPECT_EQ(State::load(paths).imported,
              (std::map<std::string, std::string>{{"first@lab", "2024-03-06 - Výsledky krvi.txt"}}));

    const fs::path moved = temp / "Filed";
    fs::rename(destination, moved);
    Fetcher fetcher;
    const ImportOutcome again = importMessages(messages, mailbox(), paths, true, {}, {}, fetcher);
    EXPECT_EQ(again.result.messages, 1);
    EXPECT_EQ(files(), (std::vector<std::string>{"2024-03-05 - Výsledky moču.txt", "2024-03-05 - moč.pdf"}));
}

// What an import records per message does not grow with what the state holds: the state file
// is written once, when the import ends, instead of read and rewritten after every message.
TEST_F(ImportRun, TheStateFileIsWrittenOnceWhenTheImportEnds) {
    State::update(paths, [](State& state) { state.rules.excludeWords = {"reklama"}; });
    const std::optional<std::string> before = zelt::readFile(State::filePath(paths));
    std::vector<bool> unchanged;
    const zelt::Progress watch = [&](const zelt::ProgressStep&) {
        unchanged.push_back(zelt::readFile(State::filePath(paths)) == before);
    };
    Fetcher fetcher;
    importMessages(candidates(), mailbox(), paths, true, watch, {}, fetcher);
    EXPECT_EQ(unchanged, (std::vector<bool>{true, true}));
    const State saved = State::decode(*zelt::readFile(State::filePath(paths))).value_or(State{});
    EXPECT_EQ(saved.imported.size(), 2u);
    EXPECT_EQ(saved.rules.excludeWords, std::vector<std::string>{"reklama"});
    EXPECT_EQ(saved, State::load(paths));
}

// A journal that cannot be read may hold messages an earlier import exported, and one that
// cannot be written would not record the new ones: the import stops before it exports
// anything, says why, and leaves the journal where it is. A pipe in its place is refused at
// once, never waited on.
TEST_F(ImportRun, AJournalThatCannotBeReadStopsTheImportBeforeItExportsAnything) {
    const fs::path journalFile = journal::filePath(paths);
    const fs::path elsewhere = temp / "elsewhere.journal";
    const struct {
        const char* what;
        fs::file_type type;
        std::string reason;
    } cases[] = {
        {"a link", fs::file_type::symlink, "it is a link, not a file"},
        {"a folder", fs::file_type::directory, "it is a folder, not a file"},
        {"a pipe", fs::file_type::fifo, "it is not a regular file"},
    };
    const std::vector<Message> messages = candidates();
    for (const auto& c : cases) {
        fs::remove_all(journalFile);
        if (c.type == fs::file_type::symlink) {
            std::ofstream(elsewhere, std::ios::binary)
                << R"({"id": "first@lab", "file": "2024-03-06 - Výsledky krvi.txt"})" << '\n';
            fs::create_symlink(elsewhere, journalFile);
        } else if (c.type == fs::file_type::fifo) {
            zelt::test::namedPipe(journalFile);
        } else {
            fs::create_directory(journalFile);
        }
        Fetcher fetcher;
        std::optional<std::string> refusal;
        const bool prompt = zelt::test::endsPromptly(
            [&] {
                try {
                    importMessages(messages, mailbox(), paths, true, {}, {}, fetcher);
                } catch (const zelt::FileWriteError& error) {
                    refusal = error.what();
                }
            },
            {journalFile});
        EXPECT_TRUE(prompt) << c.what << ": the import waited on the journal";
        EXPECT_EQ(refusal, "Could not read the mail import's journal " + journalFile.string() + ": " + c.reason)
            << c.what;
        EXPECT_FALSE(fs::exists(destination)) << c.what;
        EXPECT_EQ(fs::symlink_status(journalFile).type(), c.type) << c.what;
    }
}

// A state file that is there but cannot be read, or does not decode, holds the messages
// imported before and the user's rules: without them the import would export those messages
// again. It stops before it exports anything, says why, and leaves the file as it is.
TEST_F(ImportRun, AStateFileThatCannotBeReadOrDoesNotDecodeStopsTheImportBeforeItExportsAnything) {
    const fs::path stateFile = State::filePath(paths);
    const std::string damaged = R"({"imported": {"first@lab": "2024-03-06 - Výsledky krvi.txt"}, "rules": 7})";
    const struct {
        const char* what;
        std::function<bool()> make;
        std::string refusal;
    } cases[] = {
        {"a folder",
         [&] { return fs::create_directory(stateFile); },
         "Could not read the mail import's settings file " + stateFile.string() +
             ": it is a folder, not a file. No mail is imported and no rules are saved until it can be read."},
        {"a failing disk", [&] { return zelt::test::failingDiskFile(stateFile); },
         "Could not read the mail import's settings file " + stateFile.string() +
             ": Input/output error. No mail is imported and no rules are saved until it can be read."},
        {"a file that does not decode",
         [&] {
             std::ofstream(stateFile, std::ios::binary) << damaged;
             return true;
         },
         "The mail import's settings file " + stateFile.string() +
             " is damaged: its rules and the messages imported before cannot be read. No mail is imported until "
             "the rules are saved again; the damaged file is then kept beside it, its name ending in .bad."},
    };
    const std::vector<Message> messages = candidates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateFile);
        if (!c.make()) {
            ADD_FAILURE() << "this system cannot make " << c.what;
            continue;
        }
        const fs::file_type type = fs::symlink_status(stateFile).type();
        Fetcher fetcher;
        std::optional<std::string> refusal;
        try {
            importMessages(messages, mailbox(), paths, true, {}, {}, fetcher);
        } catch (const StateError& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_EQ(fs::symlink_status(stateFile).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(zelt::readFile(stateFile), damaged);
        }
    }
}

TEST_F(ImportRunConcurrency, RulesSavedDuringAnImportAreKept) {
    const std::vector<Message> messages = candidates();
    Fetcher fetcher;
    bool edited = false;
    // While the import saves its first message, the user saves the rules from another thread.
    const zelt::Progress editRules = [&](const zelt::ProgressStep&) {
        if (edited) return;
        edited = true;
        std::thread rules([&] {
            State::update(paths, [](State& state) { state.rules.excludeWords = {"Ema"}; });
        });
        rules.join();
    };
    const ImportOutcome outcome = importMessages(messages, mailbox(), paths, true, editRules, {}, fetcher);
    const State saved = State::load(paths);
    EXPECT_EQ(saved, outcome.state);
    EXPECT_EQ(saved.rules.excludeWords, std::vector<std::string>{"Ema"});
    EXPECT_EQ(saved.imported.size(), 2u);
}

TEST_F(ImportRunConcurrency, TwoImportsAtOnceWriteEachMessageOnce) {
    const std::vector<Message> messages = candidates();
    std::latch start(2);
    std::int64_t written[2] = {0, 0};
    std::vector<std::thread> imports;
    for (int i = 0; i < 2; ++i) {
        imports.emplace_back([&, i] {
            Fetcher fetcher;
            start.arrive_and_wait();
            written[i] = importMessages(messages, mailbox(), paths, true, {}, {}, fetcher).result.messages;
        });
    }
    for (std::thread& t : imports) t.join();
    EXPECT_EQ(written[0] + written[1], 2);
    EXPECT_EQ(files().size(), 4u);
    EXPECT_EQ(State::load(paths).imported.size(), 2u);
}
