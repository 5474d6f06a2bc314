/*
 * Checks how the mail import's state goes to and from mail-import.json in a temporary data folder.
 * Reading is all or nothing: one value of the wrong type gives the default state, while missing
 * and unknown keys do no harm. Saving is checked on the raw text as well as through a second load,
 * because key order and escaping vanish once the JSON is parsed. A file that could not be decoded
 * survives the next save under another name.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/TempDir.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;
using zelt::MailImport::Rules;
using zelt::MailImport::State;
using zelt::test::TempDir;

namespace {

fs::path makeDataFolder(const TempDir& temp) {
    fs::create_directories(temp / "Zelt" / "Data");
    return temp.path();
}

void writeState(const fs::path& root, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load reads it; text from an earlier call is replaced.
    std::ofstream(State::url(root), std::ios::binary) << text;
}

}  // namespace

TEST(MailImportState, LoadingIsStrictAndFallsBackToDefault) {
    TempDir temp;
    const fs::path root = makeDataFolder(temp);
    EXPECT_EQ(State::url(root), root / "Zelt" / "Data" / "mail-import.json");
    EXPECT_EQ(State::load(root), State{});

    writeState(root, R"({"rules": {"excludeWords": ["reklama"]}, "unknown": 1})");
    State onlyWords;
    onlyWords.rules.excludeWords = {"reklama"};
    EXPECT_EQ(State::load(root), onlyWords);

    writeState(root, R"({"imported": {"<a@b>": "2024-03-05 - Výsledky.txt"}, "lastMailbox": "Archive/Doctors",
                         "rules": {"familyMembers": ["Anna"], "ownerNames": ["Nováková"], "excludeSenders": null}})");
    const State full = State::load(root);
    EXPECT_EQ(full.imported.at("<a@b>"), "2024-03-05 - Výsledky.txt");
    EXPECT_EQ(full.lastMailbox, "Archive/Doctors");
    EXPECT_EQ(full.rules.familyMembers, std::vector<std::string>{"Anna"});
    // null counts as an empty list and does not make the file undecodable.
    EXPECT_TRUE(full.rules.excludeSenders.empty());

    // One wrong type or a syntax error discards the whole file: in the second text the valid word
    // "ok" is lost along with the 3.
    const char* broken[] = {
        R"({"imported": ["a", "b"]})",
        R"({"rules": {"excludeWords": ["ok", 3]}})",
        R"({"lastMailbox": 5})",
        R"({"imported": {"id": 1}})",
        R"([1, 2])",
        "not json",
    };
    for (const char* text : broken) {
        writeState(root, text);
        EXPECT_EQ(State::load(root), State{}) << text;
    }
    // Snake-case keys are unknown keys.
    writeState(root, R"({"last_mailbox": "INBOX", "rules": {"exclude_words": ["x"]}})");
    EXPECT_EQ(State::load(root), State{});
}

TEST(MailImportState, SavingWritesSortedPropertyNames) {
    TempDir temp;
    const fs::path root = makeDataFolder(temp);
    State state;
    state.imported["/Users/x/Library/Mail/V10/1.emlx"] = "2024-03-05 - a/b.txt";
    state.save(root);
    const std::string text = zelt::readFile(State::url(root)).value();
    // An unset mailbox is left out of the file, not written as null.
    EXPECT_EQ(text.find("lastMailbox"), std::string::npos);
    // The slashes in the path and in a/b.txt must stand bare, without a backslash before them.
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
    state.save(root);
    EXPECT_EQ(State::load(root), state);
    EXPECT_LT(zelt::readFile(State::url(root))->find("\"lastMailbox\""),
              zelt::readFile(State::url(root))->find("\"rules\""));
}

TEST(MailImportState, SavingNeedsTheDataFolder) {
    TempDir temp;
    EXPECT_THROW(State{}.save(temp.path()), zelt::FileWriteError);
    // The save creates no folders on its way to failing, so a wrong root is left as it was.
    EXPECT_FALSE(fs::exists(temp / "Zelt"));
}

TEST(MailImportState, AFileThatDoesNotDecodeIsMovedAsideBeforeSaving) {
    TempDir temp;
    const fs::path root = makeDataFolder(temp);
    const std::string precious = R"({"rules": {"familyMembers": ["Anna", 7]}})";
    writeState(root, precious);
    State edited = State::load(root);
    EXPECT_EQ(edited, State{});
    edited.rules.excludeWords = {"newsletter"};
    edited.save(root);
    EXPECT_EQ(State::load(root), edited);
    EXPECT_EQ(zelt::readFile(root / "Zelt" / "Data" / "mail-import.json.bad"), precious);

    writeState(root, "{broken");
    edited.save(root);
    // The name mail-import.json.bad is taken by now, so the second broken file gets the number 2
    // and the first copy stays unchanged.
    EXPECT_EQ(zelt::readFile(root / "Zelt" / "Data" / "mail-import.json.bad"), precious);
    EXPECT_EQ(zelt::readFile(root / "Zelt" / "Data" / "mail-import.json.2.bad"), "{broken");

    // A file that decodes is simply replaced.
    edited.save(root);
    EXPECT_FALSE(fs::exists(root / "Zelt" / "Data" / "mail-import.json.3.bad"));
}
