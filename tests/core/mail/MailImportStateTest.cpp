#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportJournal.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/FailingDiskFile.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/TempDir.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using zelt::MailImport::Rules;
using zelt::MailImport::State;
using zelt::test::TempDir;

namespace {

zelt::LibraryPaths makeDataFolder(const TempDir& temp) {
    fs::create_directories(temp / "Zelt" / "Data");
    return zelt::LibraryPaths(temp.path());
}

void writeState(const zelt::LibraryPaths& paths, const std::string& text) {
    std::ofstream(State::filePath(paths), std::ios::binary) << text;
}

// Saves `state` as the whole stored state.
void saveWhole(const zelt::LibraryPaths& paths, const State& state) {
    State::update(paths, [&](State& stored) { stored = state; });
}

}  // namespace

TEST(MailImportState, LoadingIsStrictAndFallsBackToDefault) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    EXPECT_EQ(State::filePath(library), temp / "Zelt" / "Data" / "mail-import.json");
    EXPECT_EQ(State::load(library), State{});

    writeState(library, R"({"rules": {"excludeWords": ["reklama"]}, "unknown": 1})");
    State onlyWords;
    onlyWords.rules.excludeWords = {"reklama"};
    EXPECT_EQ(State::load(library), onlyWords);

    writeState(library, R"({"imported": {"<a@b>": "2024-03-05 - Výsledky.txt"}, "lastMailbox": "Archive/Doctors",
                         "rules": {"familyMembers": ["Anna"], "ownerNames": ["Nováková"], "excludeSenders": null}})");
    const State full = State::load(library);
    EXPECT_EQ(full.imported.at("<a@b>"), "2024-03-05 - Výsledky.txt");
    EXPECT_EQ(full.lastMailbox, "Archive/Doctors");
    EXPECT_EQ(full.rules.familyMembers, std::vector<std::string>{"Anna"});
    EXPECT_TRUE(full.rules.excludeSenders.empty());

    const char* broken[] = {
        R"({"imported": ["a", "b"]})",
        R"({"rules": {"excludeWords": ["ok", 3]}})",
        R"({"lastMailbox": 5})",
        R"({"imported": {"id": 1}})",
        R"([1, 2])",
        "not json",
    };
    for (const char* text : broken) {
        writeState(library, text);
        EXPECT_EQ(State::load(library), State{}) << text;
    }
    // Snake-case keys are unknown keys.
    writeState(library, R"({"last_mailbox": "INBOX", "rules": {"exclude_words": ["x"]}})");
    EXPECT_EQ(State::load(library), State{});
}

TEST(MailImportState, SavingWritesSortedPropertyNames) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    State state;
    state.imported["/Users/x/Library/Mail/V10/1.emlx"] = "2024-03-05 - a/b.txt";
    saveWhole(library, state);
    const std::string text = zelt::readFile(State::filePath(library)).value();
    EXPECT_EQ(text.find("lastMailbox"), std::string::npos);
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    EXPECT_NE(text.find("\"/Users/x/Library/Mail/V10/1.emlx\""), std::string::npos);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["rules"].size(), 5u);
    for (const char* key : {"excludeSenders", "excludeSubjects", "excludeWords", "familyMembers", "ownerNames"}) {
        EXPECT_TRUE(json["rules"][key].is_array() && json["rules"][key].empty()) << key;
    }
    EXPECT_LT(text.find("\"imported\""), text.find("\"rules\""));
    EXPECT_LT(text.find("\"excludeSenders\""), text.find("\"excludeSubjects\""));

    state.lastMailbox = "INBOX";
    state.rules.ownerNames = {"Nováková"};
    saveWhole(library, state);
    EXPECT_EQ(State::load(library), state);
    EXPECT_LT(zelt::readFile(State::filePath(library))->find("\"lastMailbox\""),
              zelt::readFile(State::filePath(library))->find("\"rules\""));
}

// The file as it is written today, byte for byte: it must still read, and write back the same.
TEST(MailImportState, TodaysFileReadsAndWritesBackUnchanged) {
    const std::string text = R"({
  "imported": {
    "/Users/x/Library/Mail/V10/1.emlx": "2024-03-05 - a b.txt",
    "<a@b>": "2024-03-05 - Výsledky.txt"
  },
  "lastMailbox": "Archive/Doctors",
  "rules": {
    "excludeSenders": [],
    "excludeSubjects": [
      "newsletter"
    ],
    "excludeWords": [],
    "familyMembers": [
      "Anna",
      "Peter"
    ],
    "ownerNames": [
      "Nováková"
    ]
  }
}
)";
    State state;
    state.imported = {{"<a@b>", "2024-03-05 - Výsledky.txt"}, {"/Users/x/Library/Mail/V10/1.emlx", "2024-03-05 - a b.txt"}};
    state.lastMailbox = "Archive/Doctors";
    state.rules.excludeSubjects = {"newsletter"};
    state.rules.familyMembers = {"Anna", "Peter"};
    state.rules.ownerNames = {"Nováková"};
    EXPECT_EQ(State::decode(text), state);
    EXPECT_EQ(state.encode(), text);
    EXPECT_EQ(State{}.encode(), R"({
  "imported": {},
  "rules": {
    "excludeSenders": [],
    "excludeSubjects": [],
    "excludeWords": [],
    "familyMembers": [],
    "ownerNames": []
  }
}
)");
}

TEST(MailImportState, SavingNeedsTheDataFolder) {
    TempDir temp;
    EXPECT_THROW(saveWhole(zelt::LibraryPaths(temp.path()), State{}), zelt::FileWriteError);
    EXPECT_FALSE(fs::exists(temp / "Zelt"));
}

TEST(MailImportState, AFileThatDoesNotDecodeIsMovedAsideBeforeSaving) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const std::string precious = R"({"rules": {"familyMembers": ["Anna", 7]}})";
    writeState(library, precious);
    State edited = State::load(library);
    EXPECT_EQ(edited, State{});
    edited.rules.excludeWords = {"newsletter"};
    saveWhole(library, edited);
    EXPECT_EQ(State::load(library), edited);
    EXPECT_EQ(zelt::readFile(temp / "Zelt" / "Data" / "mail-import.json.bad"), precious);

    writeState(library, "{broken");
    saveWhole(library, edited);
    EXPECT_EQ(zelt::readFile(temp / "Zelt" / "Data" / "mail-import.json.bad"), precious);
    EXPECT_EQ(zelt::readFile(temp / "Zelt" / "Data" / "mail-import.json.2.bad"), "{broken");

    // A file that decodes is simply replaced.
    saveWhole(library, edited);
    EXPECT_FALSE(fs::exists(temp / "Zelt" / "Data" / "mail-import.json.3.bad"));
}

// A state file that is there but cannot be read holds the user's rules and what was imported:
// a change of the state (rules saved, an import's messages recorded) is refused and leaves it,
// and the journal, as they are; where the state is only shown or applied (the sheet, a scan, a
// rebuild), the default rules are used and the log says why.
TEST(MailImportState, AFileThatCannotBeReadIsNeverSavedOverAndIsSaidWhereverItIsLoaded) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const fs::path file = State::filePath(library);
    const fs::path journal = zelt::MailImport::journal::filePath(library);
    const struct {
        const char* what;
        std::function<bool()> make;
        std::string reason;
    } cases[] = {
        {"a folder", [&] { return fs::create_directory(file); }, "it is a folder, not a file"},
        {"a failing disk", [&] { return zelt::test::failingDiskFile(file); }, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        fs::remove(journal);
        if (!c.make()) {
            ADD_FAILURE() << "this system cannot make " << c.what;
            continue;
        }
        const fs::file_type type = fs::symlink_status(file).type();
        State::record(library, "first@lab", "2024-03-05 - First.txt", "INBOX");
        const std::string journalled = *zelt::readFile(journal);

        zelt::test::LogCapture log;
        const std::string refusal = "Could not read the mail import's settings file " + file.string() + ": " +
                                    c.reason + ". No mail is imported and no rules are saved until it can be read.";
        for (const auto& attempt : std::vector<std::function<void()>>{
                 [&] { State::update(library, [](State& state) { state.rules.familyMembers = {"Anna"}; }); },
                 [&] { State::loadForImport(library); }}) {
            try {
                attempt();
                ADD_FAILURE() << "no error";
            } catch (const zelt::MailImport::StateError& error) {
                EXPECT_EQ(error.what(), refusal);
            }
        }
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_FALSE(fs::exists(file.string() + ".bad"));
        EXPECT_EQ(zelt::readFile(journal), journalled);
        EXPECT_TRUE(log.lines().empty()) << log.text();

        State journalledState;
        journalledState.imported = {{"first@lab", "2024-03-05 - First.txt"}};
        journalledState.lastMailbox = "INBOX";
        EXPECT_EQ(State::load(library), journalledState);
        EXPECT_EQ(log.shownLines(), std::vector<std::string>{"Mail import: could not read the settings file " +
                                                             file.string() + ": " + c.reason +
                                                             "; its rules are not applied until it can be read."});

        // A scan recording the texts it knows is refused as well, and says so: the scan goes on.
        zelt::test::LogCapture recording;
        EXPECT_NO_THROW(zelt::MailImport::recordRecognised(library, {{"second@lab", "2024-03-06 - Second.txt"}}));
        ASSERT_FALSE(recording.shownLines().empty());
        EXPECT_EQ(recording.shownLines().back(),
                  "Mail import: could not record the messages whose texts the scan found: " + refusal);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(zelt::readFile(journal), journalled);
    }
}

// A file that does not decode is said wherever it is loaded: where the state is shown or applied
// its rules are not, an import is refused, and saving the rules keeps it aside (the decoder's
// own words go to the log file alone).
TEST(MailImportState, AFileThatDoesNotDecodeIsSaidWhereverItIsLoaded) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const fs::path file = State::filePath(library);
    const std::string precious = R"({"rules": {"familyMembers": ["Anna", 7]}})";
    writeState(library, precious);
    const std::string damaged = "Mail import: the settings file " + file.string() + " is damaged";

    zelt::test::LogCapture log;
    EXPECT_EQ(State::load(library), State{});
    EXPECT_EQ(log.shownLines(), std::vector<std::string>{damaged + "; its rules are not applied until they are saved again."});
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines()[0].starts_with("Mail import: " + file.string() + " does not decode: ")) << log.text();

    EXPECT_THROW(State::loadForImport(library), zelt::MailImport::StateError);
    EXPECT_EQ(zelt::readFile(file), precious);

    zelt::test::LogCapture saving;
    State::update(library, [](State& state) { state.rules.familyMembers = {"Anna"}; });
    EXPECT_EQ(zelt::readFile(file.string() + ".bad"), precious);
    EXPECT_EQ(saving.shownLines(), std::vector<std::string>{"Mail import: the settings file " + file.string() +
                                                            " was damaged; it is kept as " + file.string() +
                                                            ".bad and the rules saved now replace it."});
    EXPECT_EQ(State::loadForImport(library).rules.familyMembers, std::vector<std::string>{"Anna"});
}

// An import records its messages in a journal beside the state file; loading reads the two as
// one state, and the next update folds the journal into the file.
TEST(MailImportState, TheImportsJournalIsPartOfTheStateUntilAnUpdateFoldsItIn) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    writeState(library, R"({"imported": {"old@lab": "2024-01-02 - Old.txt"}, "lastMailbox": "Archive",
                           "rules": {"excludeWords": ["reklama"]}})");
    const std::string before = *zelt::readFile(State::filePath(library));
    State::record(library, "first@lab", "2024-03-05 - First.txt", "INBOX");
    State::record(library, "second@lab", "2024-03-06 - Second.txt", "INBOX");
    // A line that a crash cut short, then one recorded after it: only the cut one is lost.
    const fs::path journal = temp / "Zelt" / "Data" / "mail-import.journal";
    std::ofstream(journal, std::ios::binary | std::ios::app) << R"({"id": "cut@lab", "fi)";
    State::record(library, "third@lab", "2024-03-07 - Third.txt", "Doctors");
    // Recording leaves the state file as it was: each message costs one line, not a rewrite.
    EXPECT_EQ(*zelt::readFile(State::filePath(library)), before);

    State expected;
    expected.imported = {{"old@lab", "2024-01-02 - Old.txt"}, {"first@lab", "2024-03-05 - First.txt"},
                         {"second@lab", "2024-03-06 - Second.txt"}, {"third@lab", "2024-03-07 - Third.txt"}};
    expected.rules.excludeWords = {"reklama"};
    expected.lastMailbox = "Doctors";
    EXPECT_EQ(State::load(library), expected);

    const State updated = State::update(library, [](State& state) { state.rules.excludeSenders = {"shop.example"}; });
    expected.rules.excludeSenders = {"shop.example"};
    EXPECT_EQ(updated, expected);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(State::decode(*zelt::readFile(State::filePath(library))), expected);
}

// Journal lines are read as they were written, never trusted: a line is taken only when its
// text is a file of the "Mail" folder itself.
TEST(MailImportState, JournalLinesNamingATextOutsideTheMailFolderArePassedOver) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const char* const outside[] = {
        R"("../../../etc/passwd")", R"("/etc/passwd")", R"("Filed/2024-03-05 - A.txt")", R"("..")", R"(".")", R"("")",
        R"("a\u0000b.txt")",        R"("..\/x.txt")",
    };
    std::ofstream lines(zelt::MailImport::journal::filePath(library), std::ios::binary);
    for (const char* file : outside) {
        lines << R"({"id": "crafted@x", "file": )" << file << R"(, "mailbox": "Crafted"})" << '\n';
    }
    lines << R"({"id": "kept@lab", "file": "2024-03-05 - ..Kept.txt", "mailbox": "INBOX"})" << '\n';
    lines.close();

    const State loaded = State::load(library);
    EXPECT_EQ(loaded.imported, (std::map<std::string, std::string>{{"kept@lab", "2024-03-05 - ..Kept.txt"}}));
    EXPECT_EQ(loaded.lastMailbox, "INBOX");
}

// A damaged journal may hold a line of hundreds of megabytes: one longer than any line an
// import writes is passed over to its end, and the lines after it are read.
TEST(MailImportState, AJournalLineLongerThanAnyAnImportWritesIsPassedOver) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const std::string huge(std::size_t{9} << 20, 'x');
    std::ofstream(zelt::MailImport::journal::filePath(library), std::ios::binary)
        << R"({"id": "first@lab", "file": "2024-03-05 - First.txt", "mailbox": "INBOX"})" << '\n'
        << R"({"id": ")" << huge << R"(", "file": "2024-03-05 - Huge.txt", "mailbox": "Huge"})" << '\n'
        << R"({"id": "after@lab", "file": "2024-03-06 - After.txt", "mailbox": "INBOX"})" << '\n'
        << R"({"id": "cut@lab", "file": ")" << huge;
    const State loaded = State::load(library);
    // Not compared whole: a failure would print the huge identifier.
    EXPECT_FALSE(loaded.imported.contains(huge));
    std::map<std::string, std::string> shortOnes;
    for (const auto& [id, file] : loaded.imported) {
        if (id.size() < 100) shortOnes[id] = file;
    }
    EXPECT_EQ(shortOnes, (std::map<std::string, std::string>{{"first@lab", "2024-03-05 - First.txt"},
                                                             {"after@lab", "2024-03-06 - After.txt"}}));
    EXPECT_EQ(loaded.lastMailbox, "INBOX");
}

// A journal that cannot be read may hold messages whose texts the user has filed away: an
// update (rules saved, texts a scan recognised) saves the state but never removes it unread,
// and never waits on a pipe in its place.
TEST(MailImportState, AJournalThatCannotBeReadStaysWhereItIs) {
    TempDir temp;
    const zelt::LibraryPaths library = makeDataFolder(temp);
    const fs::path journal = zelt::MailImport::journal::filePath(library);
    const fs::path elsewhere = temp / "elsewhere.journal";
    std::ofstream(elsewhere, std::ios::binary) << R"({"id": "first@lab", "file": "2024-03-05 - First.txt"})"
                                               << "\n";
    const struct {
        const char* what;
        fs::file_type type;
        std::string reason;
    } cases[] = {
        {"a link", fs::file_type::symlink, "it is a link, not a file"},
        {"a folder", fs::file_type::directory, "it is a folder, not a file"},
        {"a pipe", fs::file_type::fifo, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        fs::remove_all(journal);
        fs::remove(State::filePath(library));
        if (c.type == fs::file_type::symlink) {
            fs::create_symlink(elsewhere, journal);
        } else if (c.type == fs::file_type::fifo) {
            zelt::test::namedPipe(journal);
        } else {
            fs::create_directory(journal);
        }
        zelt::test::LogCapture log;
        State updated;
        State loaded;
        const bool prompt = zelt::test::endsPromptly(
            [&] {
                updated = State::update(library, [](State& state) { state.rules.excludeWords = {"reklama"}; });
                loaded = State::load(library);
            },
            {journal});
        EXPECT_TRUE(prompt) << c.what << ": the update or the load waited on the journal";
        EXPECT_EQ(updated.rules.excludeWords, std::vector<std::string>{"reklama"}) << c.what;
        EXPECT_EQ(loaded, updated) << c.what;
        EXPECT_EQ(fs::symlink_status(journal).type(), c.type) << c.what;
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"Mail import: Could not read the mail import's journal " + journal.string() +
                                           ": " + c.reason + "; it stays where it is until it can be read."})
            << c.what;
    }
    EXPECT_EQ(zelt::readFile(elsewhere), R"({"id": "first@lab", "file": "2024-03-05 - First.txt"})"
                                         "\n");
}
