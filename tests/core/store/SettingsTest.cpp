/*
 * Checks how settings travel between a JSON file, a secret store and the environment. A load takes
 * the API key and PDF passwords from the store or the file, lets the environment's key fill an
 * empty one, and moves secrets found in the file to the store if it accepts them. A save puts the
 * secrets in the store, or in the file when the store cannot take them. The tests use a fake store
 * that can refuse reads or writes, and then look at the returned settings, the file and the store.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using zelt::test::FakeSecretStore;

namespace {

// These two constants pick the API key's item and the passwords' item in the fake store.
constexpr auto key = SecretAccount::openAIKey;
constexpr auto pdf = SecretAccount::pdfPasswords;

// Gives each test an empty store and a settings folder that does not exist yet. Tests that place a
// file create the folder first.
class SettingsTest : public ::testing::Test {
protected:
    // Both variables change what a load or save does, so values from the machine running the tests
    // are removed first. The body runs after the members are built, so environment can be used
    // here.
    SettingsTest() {
        environment.unset("Zelt_NO_KEYCHAIN");
        environment.unset("OPENAI_API_KEY");
    }

    std::filesystem::path file() const { return folder / "settings.json"; }
    void writeSettingsFile(const std::string& text) { writeFileAtomically(file(), text); }
    // When nothing can be read the result is JSON null, for which contains gives false. A check
    // that a key is absent therefore does not prove that the file exists.
    nlohmann::json fileContent() const { return readJSONFile(file()).value_or(nlohmann::json()); }
    // Gives the permission bits without the file type. A failed stat gives 0, which differs from
    // the expected 0600, so a missing file fails the check.
    unsigned fileMode() const {
        struct stat info{};
        return ::stat(file().c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }
    Settings load() { return Settings::load(folder, store); }

    test::ScopedEnvironment environment;
    test::TempDir temp;
    // Built from temp, so it has to stay declared after it.
    std::filesystem::path folder = temp / "support";  // created by the first save
    FakeSecretStore store;
};

}  // namespace

TEST_F(SettingsTest, DefaultsWithoutFileItemsOrEnvironment) {
    const Settings settings = load();
    Settings expected;
    // The path is filled in even though no file exists, so the expected value needs it too.
    expected.settingsFile = file();
    EXPECT_EQ(settings, expected);
    EXPECT_FALSE(settings.hasAPIKey());
    // Literal values, because the comparison above sets one default object against another and
    // would not notice a changed default.
    EXPECT_EQ(settings.ocrModel, "gpt-6.2-astra");
    EXPECT_EQ(settings.concurrency, 4);
    EXPECT_TRUE(settings.saveChats);
    EXPECT_EQ(Settings::realtimeVoices.front(), "marin");
    EXPECT_EQ(Settings::realtimeVoices.size(), 10u);
}

TEST_F(SettingsTest, ReadsTheFileLeniently) {
    std::filesystem::create_directories(folder);
    // An expected function edits a default object, and an empty one stands for plain defaults. A
    // name may also come in camelCase, as ocrModel shows; null counts as absent, and unknown names
    // are skipped. One value of a wrong kind discards the whole file, so a good ocr_model is lost
    // along with a concurrency given as text. An array at the top and a cut-off object give
    // defaults as well.
    const struct {
        const char* text;
        std::function<void(Settings&)> expected;
    } cases[] = {
        {R"({"concurrency": 2})", [](Settings& s) { s.concurrency = 2; }},
        {R"({"ocrModel": "m1", "push_to_talk": true})", [](Settings& s) { s.ocrModel = "m1"; s.pushToTalk = true; }},
        {R"({"chat_model": null, "save_chats": null, "keychain_blocked": true, "unknown": 1})", [](Settings&) {}},
        {R"({"concurrency": "2", "ocr_model": "m1"})", [](Settings&) {}},  // a wrong kind: all defaults
        {R"({"pdf_passwords": ["a", 1]})", [](Settings&) {}},
        {R"([1, 2])", [](Settings&) {}},
        {R"({"concurrency": 2)", [](Settings&) {}},
    };
    // Without a keyring service the secrets' place is the same in each round, so the cases differ
    // in the file's text alone.
    store.serviceAvailable = false;
    for (const auto& c : cases) {
        writeSettingsFile(c.text);
        Settings expected;
        expected.secretsPlace = SecretsPlace::fileNoKeyring;
        expected.settingsFile = file();
        c.expected(expected);
        EXPECT_EQ(load(), expected) << c.text;
    }
}

// A file as the system writes it, secrets included, reads into exactly this value and is
// written back unchanged.
TEST_F(SettingsTest, AStoredFileReadsAndIsWrittenBackUnchanged) {
    // The saved file is compared with this text as parsed JSON, so keys and values must match
    // exactly while spacing and order are free. A new setting that is written to the file has to
    // be added here and to expected.
    const std::string text = R"({
  "chat_effort": "medium",
  "chat_model": "chat-1",
  "concurrency": 2,
  "extraction_model": "extract-1",
  "ocr_model": "ocr-1",
  "openai_api_key": "sk-file",
  "pdf_passwords": ["p1", "p2"],
  "push_to_talk": true,
  "realtime_model": "gpt-realtime-mini",
  "realtime_voice": "cedar",
  "save_chats": false,
  "transcription_model": "gpt-4o-transcribe"
})";
    Settings expected;
    expected.openaiAPIKey = "sk-file";
    expected.ocrModel = "ocr-1";
    expected.extractionModel = "extract-1";
    expected.pdfPasswords = {"p1", "p2"};
    expected.concurrency = 2;
    expected.chatModel = "chat-1";
    expected.chatEffort = "medium";
    expected.realtimeModel = "gpt-realtime-mini";
    expected.realtimeVoice = "cedar";
    expected.transcriptionModel = "gpt-4o-transcribe";
    expected.pushToTalk = true;
    expected.saveChats = false;
    expected.secretsPlace = SecretsPlace::fileNoKeyring;
    expected.settingsFile = file();

    std::filesystem::create_directories(folder);
    writeSettingsFile(text);
    // With a working keyring the load would move both secrets out of the file, and the content
    // could not come back unchanged.
    store.serviceAvailable = false;
    const Settings loaded = load();
    EXPECT_EQ(loaded, expected);
    loaded.save(folder, store);
    EXPECT_EQ(fileContent(), nlohmann::json::parse(text));

    // Without the secrets the file is the same less their two keys.
    EXPECT_EQ(expected.toJSON(false), nlohmann::json::parse(text).patch(nlohmann::json::parse(
                                          R"([{"op": "remove", "path": "/openai_api_key"},
                                              {"op": "remove", "path": "/pdf_passwords"}])")));
}

// Spaces and tabs count as blank, and so does the wide space U+3000, but a lone line break counts
// as a key. Saving trims line breaks too, so the two rules are not the same.
TEST_F(SettingsTest, HasAPIKeyIgnoresSpacesButNotLineBreaks) {
    const struct {
        std::optional<std::string> key;
        bool has;
    } cases[] = {
        {std::nullopt, false}, {"", false}, {"  \t ", false}, {"\xe3\x80\x80", false},  // ideographic space
        {"sk-1", true},        {"  sk-1 ", true}, {"\n", true},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.openaiAPIKey = c.key;
        EXPECT_EQ(settings.hasAPIKey(), c.has) << c.key.value_or("(absent)");
    }
}

// Starts with secrets in both places and loads once. That load trims the key, merges the password
// lists, stores both items and rewrites the file without them.
TEST_F(SettingsTest, SecretsInTheFileMoveIntoTheStore) {
    std::filesystem::create_directories(folder);
    writeSettingsFile(R"({"openai_api_key": " sk-1 \n", "pdf_passwords": ["b", "c"], "concurrency": 3})");
    store.items[pdf].value = R"(["a","b"])";

    const Settings settings = load();
    EXPECT_EQ(settings.openaiAPIKey, "sk-1");
    // Stored passwords come first, followed by those from the file that are not there yet: a and b
    // from the store with b and c from the file give a, b, c.
    EXPECT_EQ(settings.pdfPasswords, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(settings.concurrency, 3);
    EXPECT_FALSE(settings.keychainBlocked);
    EXPECT_EQ(settings.secretsPlace, SecretsPlace::keyring);
    EXPECT_EQ(store.stored(key), "sk-1");
    EXPECT_EQ(store.stored(pdf), R"(["a","b","c"])");

    const nlohmann::json content = fileContent();
    EXPECT_FALSE(content.contains("openai_api_key"));
    EXPECT_FALSE(content.contains("pdf_passwords"));
    // A setting that is no secret has to survive the rewrite.
    EXPECT_EQ(content["concurrency"], 3);
    EXPECT_EQ(fileMode(), 0600u);
}

// Reading where the secrets are, beside a save that may run at the same time, writes nothing:
// the secrets still in the file are told as a move would leave them, and once they are moved
// it tells what a load tells.
TEST_F(SettingsTest, TheReadOnlyLoadWritesNothing) {
    std::filesystem::create_directories(folder);
    const std::string text = R"({"openai_api_key": " sk-1 \n", "pdf_passwords": ["b", "c"], "concurrency": 3})";
    writeSettingsFile(text);
    // The store already has another key, yet the file's key is the one reported, as it would be
    // after a move. The checks below show that the older one is still in the store.
    store.items[key].value = "sk-older";
    store.items[pdf].value = R"(["a","b"])";

    const Settings read = Settings::loadReadOnly(folder, store);
    EXPECT_EQ(read.openaiAPIKey, "sk-1");
    EXPECT_EQ(read.pdfPasswords, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(read.concurrency, 3);
    EXPECT_EQ(read.secretsPlace, SecretsPlace::fileKeyringRefused) << "the secrets are in the file";
    EXPECT_EQ(readFile(file()), text);
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.stored(key), "sk-older");

    // The full load does the move. After it both ways of loading must agree in the whole value,
    // the place included.
    const Settings loaded = load();
    EXPECT_EQ(loaded.secretsPlace, SecretsPlace::keyring);
    EXPECT_EQ(Settings::loadReadOnly(folder, store), loaded);
}

TEST_F(SettingsTest, AFailedMoveLeavesTheSecretsInTheFile) {
    std::filesystem::create_directories(folder);
    const std::string text = R"({"openai_api_key": "sk-1", "pdf_passwords": ["p"]})";
    writeSettingsFile(text);
    // Just the key's item refuses. The passwords' item would accept a write, yet it is expected to
    // stay empty, so the secrets stay together in the file.
    store.items[key].writeFails = true;

    const Settings settings = load();
    EXPECT_EQ(settings.openaiAPIKey, "sk-1");
    EXPECT_EQ(settings.pdfPasswords, std::vector<std::string>{"p"});
    EXPECT_EQ(settings.secretsPlace, SecretsPlace::fileKeyringRefused);
    // The text is the same byte for byte, so a failed move does not even reformat the file.
    EXPECT_EQ(readFile(file()), text);
    EXPECT_FALSE(store.stored(pdf));
}

TEST_F(SettingsTest, StoredSecretsWinAndUnreadableOnesAreReported) {
    store.items[key].value = "sk-stored";
    // Readable, but not a JSON list: it yields no passwords and does not count as blocked, unlike
    // an item that cannot be read.
    store.items[pdf].value = "not a list";
    Settings settings = load();
    EXPECT_EQ(settings.openaiAPIKey, "sk-stored");
    EXPECT_TRUE(settings.pdfPasswords.empty());
    EXPECT_FALSE(settings.keychainBlocked);

    FakeSecretStore locked;
    // An item that cannot be read sets keychainBlocked whichever secret it holds: here the key
    // needs approval, and further down reading the passwords fails.
    locked.items[key].needsApproval = true;
    EXPECT_TRUE(Settings::load(folder, locked).keychainBlocked);

    FakeSecretStore failing;
    failing.items[pdf].readError = -1;
    settings = Settings::load(folder, failing);
    EXPECT_TRUE(settings.keychainBlocked);
    EXPECT_FALSE(settings.openaiAPIKey);
}

// The environment's key is used, never stored by a save of other settings (a PDF's password,
// a model), in the keyring or in the file, whatever keyring answers; a key the user saves is.
TEST_F(SettingsTest, EnvironmentKeyFillsAnEmptyKeyAndIsStoredOnlyWhenTheUserSavesIt) {
    const struct {
        const char* name;
        // Sets up a new store for its case, so items and flags from one round do not reach the
        // next.
        std::function<void(FakeSecretStore&)> prepare;
    } cases[] = {
        {"a keyring", [](FakeSecretStore&) {}},
        {"no keyring", [](FakeSecretStore& s) { s.serviceAvailable = false; }},
        {"a keyring that refuses", [](FakeSecretStore& s) { s.items[key].writeFails = s.items[pdf].writeFails = true; }},
        {"a key item this copy may not read", [](FakeSecretStore& s) { s.items[key].needsApproval = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round may have left a key in the file, which would win over the
        // environment's.
        std::filesystem::remove_all(folder);
        environment.set("OPENAI_API_KEY", "sk-env");
        FakeSecretStore secrets;
        c.prepare(secrets);
        Settings settings = Settings::load(folder, secrets);
        EXPECT_EQ(settings.openaiAPIKey, "sk-env");
        EXPECT_TRUE(settings.keyFromEnvironment);
        EXPECT_EQ(secrets.writes, 0);

        // Changes another secret while keyFromEnvironment is still true. That flag is what keeps
        // the key out of this save.
        settings.pdfPasswords.push_back("sesame");
        const SecretsPlace place = settings.save(folder, secrets);
        EXPECT_FALSE(fileContent().contains("openai_api_key")) << fileContent().dump();
        EXPECT_EQ(secrets.stored(key), std::nullopt);
        // The locked item must stay locked, since writing over it would lose the key it holds. The
        // std::string makes this a comparison of text and not of two pointers.
        EXPECT_EQ(secrets.items[key].needsApproval, c.name == std::string("a key item this copy may not read"));
        const std::vector<std::string> password{"sesame"};
        // The returned place tells where to look for the password, so the same test serves stores
        // that accept it and stores that do not.
        if (inSettingsFile(place)) {
            EXPECT_EQ(fileContent().value("pdf_passwords", nlohmann::json()), nlohmann::json(password));
        } else {
            EXPECT_EQ(secrets.stored(pdf), R"(["sesame"])");
        }

        // Started again with another key in the environment: that one is used.
        environment.set("OPENAI_API_KEY", "sk-other");
        settings = Settings::load(folder, secrets);
        EXPECT_EQ(settings.openaiAPIKey, "sk-other");
        EXPECT_TRUE(settings.keyFromEnvironment);
        EXPECT_EQ(settings.pdfPasswords, password);

        // The user's own Save of the key stores it, and then it wins over the environment's.
        settings.keyFromEnvironment = false;
        // With the flag cleared the same value counts as the user's own key, so the flag alone
        // decides whether this save stores it.
        settings.save(folder, secrets);
        const Settings again = Settings::load(folder, secrets);
        EXPECT_EQ(again.openaiAPIKey, "sk-other");
        EXPECT_FALSE(again.keyFromEnvironment);
        environment.set("OPENAI_API_KEY", "sk-third");
        EXPECT_EQ(Settings::load(folder, secrets).openaiAPIKey, "sk-other");
    }

    // A variable that is set but empty counts as no key.
    environment.set("OPENAI_API_KEY", "");
    FakeSecretStore empty;
    // The last round's file would otherwise be read together with the new store.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(Settings::load(folder, empty).openaiAPIKey);
}

// What load says about the place of the secrets is what the screens say before a save: a
// keyring that answers but holds nothing yet may still refuse them, so that place is not known.
TEST_F(SettingsTest, LoadSaysWhereTheSecretsAreAndNoPlaceBeforeASaveHasTried) {
    const struct {
        const char* name;
        std::function<void(FakeSecretStore&)> prepare;
        const char* fileText;  // none: no file
        // Null removes the variable for the case.
        const char* environmentKey;
        // A store that answers while neither it nor the file holds a secret gives undecided, even
        // if it would refuse a write, because load has nothing to write. An item that exists
        // counts as keyring though it cannot be read. A secret left in the file by a refused move
        // gives fileKeyringRefused, and a missing service gives fileNoKeyring with or without a
        // secret.
        SecretsPlace place;
        // True when the environment supplied the key, so it is false where the variable is set but
        // the store or the file has a key of its own.
        bool keyFromEnvironment;
    } cases[] = {
        {"nothing stored", [](FakeSecretStore&) {}, nullptr, nullptr, SecretsPlace::undecided, false},
        {"only the environment's key", [](FakeSecretStore&) {}, nullptr, "sk-env", SecretsPlace::undecided, true},
        {"a keyring that refuses, only the environment's key",
         [](FakeSecretStore& s) {
             s.items[key].writeFails = true;
             s.items[pdf].writeFails = true;
         },
         nullptr, "sk-env", SecretsPlace::undecided, true},
        {"a key in the keyring", [](FakeSecretStore& s) { s.items[key].value = "sk-1"; }, nullptr, "sk-env",
         SecretsPlace::keyring, false},
        {"a key this copy may not read", [](FakeSecretStore& s) { s.items[key].needsApproval = true; }, nullptr,
         nullptr, SecretsPlace::keyring, false},
        {"only passwords in the keyring", [](FakeSecretStore& s) { s.items[pdf].value = R"(["p"])"; }, nullptr, nullptr,
         SecretsPlace::keyring, false},
        {"a key the keyring refused, in the file", [](FakeSecretStore& s) { s.items[key].writeFails = true; },
         R"({"openai_api_key": "sk-1"})", nullptr, SecretsPlace::fileKeyringRefused, false},
        {"no keyring, nothing stored", [](FakeSecretStore& s) { s.serviceAvailable = false; }, nullptr, nullptr,
         SecretsPlace::fileNoKeyring, false},
        {"no keyring, the environment's key", [](FakeSecretStore& s) { s.serviceAvailable = false; }, nullptr, "sk-env",
         SecretsPlace::fileNoKeyring, true},
        {"no keyring, a key in the file", [](FakeSecretStore& s) { s.serviceAvailable = false; },
         R"({"openai_api_key": "sk-1"})", "sk-env", SecretsPlace::fileNoKeyring, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        if (c.fileText) {
            std::filesystem::create_directories(folder);
            writeSettingsFile(c.fileText);
        }
        if (c.environmentKey) {
            environment.set("OPENAI_API_KEY", c.environmentKey);
        } else {
            // The variable outlives a round, so a case without it has to remove what an earlier
            // one set.
            environment.unset("OPENAI_API_KEY");
        }
        FakeSecretStore secrets;
        c.prepare(secrets);
        const Settings loaded = Settings::load(folder, secrets);
        EXPECT_EQ(loaded.secretsPlace, c.place) << c.name;
        EXPECT_EQ(loaded.keyFromEnvironment, c.keyFromEnvironment) << c.name;
        EXPECT_EQ(loaded.settingsFile, file()) << c.name;
    }
}

TEST_F(SettingsTest, SaveStoresSecretsInTheStoreAndTheRestInAPrivateFile) {
    Settings settings;
    // The blanks and the line break around the key are dropped on saving, as the stored value
    // shows.
    settings.openaiAPIKey = "  sk-2 \n";
    settings.pdfPasswords = {"p1", "p/2"};
    settings.realtimeVoice = "cedar";
    EXPECT_EQ(settings.save(folder, store), SecretsPlace::keyring);

    EXPECT_EQ(store.stored(key), "sk-2");
    EXPECT_EQ(store.stored(pdf), R"(["p1","p/2"])");
    const nlohmann::json content = fileContent();
    EXPECT_FALSE(content.contains("openai_api_key"));
    EXPECT_FALSE(content.contains("pdf_passwords"));
    EXPECT_FALSE(content.contains("keychain_blocked"));
    EXPECT_EQ(content["realtime_voice"], "cedar");
    // These are written even at their default values, which this object still has.
    for (const char* always : {"ocr_model", "extraction_model", "concurrency", "chat_model", "chat_effort",
                               "realtime_model", "transcription_model", "push_to_talk", "save_chats"}) {
        EXPECT_TRUE(content.contains(always)) << always;
    }
    EXPECT_EQ(fileMode(), 0600u);

    Settings loaded = load();
    EXPECT_EQ(loaded.openaiAPIKey, "sk-2");
    EXPECT_EQ(loaded.pdfPasswords, settings.pdfPasswords);
    EXPECT_EQ(loaded.realtimeVoice, "cedar");
    EXPECT_EQ(loaded.secretsPlace, SecretsPlace::keyring);

    // Unchanged secrets are not written again; a blank key and no passwords delete the items.
    const int writes = store.writes;
    loaded.save(folder, store);
    EXPECT_EQ(store.writes, writes);
    loaded.openaiAPIKey = "   ";
    loaded.pdfPasswords.clear();
    loaded.save(folder, store);
    EXPECT_FALSE(store.stored(key));
    EXPECT_FALSE(store.stored(pdf));
    // A key deleted from the store must not turn up in the file instead.
    EXPECT_FALSE(fileContent().contains("openai_api_key"));
}

// Both secrets are expected in the file even when the store refuses just one of them, so a later
// load finds them together.
TEST_F(SettingsTest, SecretsGoToTheFileWhenTheStoreCannotTakeThem) {
    Settings settings;
    settings.openaiAPIKey = "sk-3";
    settings.pdfPasswords = {"p"};

    const struct {
        const char* name;
        std::function<void(FakeSecretStore&)> prepare;
        // The number the fake store shows after the save: 0 without a service, and 1 when the
        // key's item cannot be read, since that item is not written over.
        int expectedWrites;
        SecretsPlace place;
    } cases[] = {
        {"store unavailable", [](FakeSecretStore& s) { s.serviceAvailable = false; }, 0, SecretsPlace::fileNoKeyring},
        {"locked item that cannot be replaced",
         [](FakeSecretStore& s) {
             s.items[key].needsApproval = true;
             s.items[key].writeFails = true;
         },
         2, SecretsPlace::fileKeyringRefused},
        {"write fails", [](FakeSecretStore& s) { s.items[pdf].writeFails = true; }, 2,
         SecretsPlace::fileKeyringRefused},
        // A read failing with another error: the item is left alone and the entered key
        // must not end up nowhere.
        {"read fails", [](FakeSecretStore& s) { s.items[key].readError = 5; }, 1, SecretsPlace::fileKeyringRefused},
    };
    // With no mask a new file gets exactly the permissions the code asks for, so 0600 has to come
    // from the save and not from the shell's settings. The mask belongs to the whole process and
    // is put back after the loop.
    const mode_t oldMask = ::umask(0);
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        FakeSecretStore secrets;
        c.prepare(secrets);
        EXPECT_EQ(settings.save(folder, secrets), c.place) << c.name;
        const nlohmann::json content = fileContent();
        EXPECT_EQ(content.value("openai_api_key", ""), "sk-3") << c.name;
        // Braces around one string make a JSON array with that element, so this compares with a
        // list and not with a plain string.
        EXPECT_EQ(content.value("pdf_passwords", nlohmann::json()), nlohmann::json{"p"}) << c.name;
        EXPECT_EQ(fileMode(), 0600u) << c.name;
        EXPECT_EQ(secrets.writes, c.expectedWrites) << c.name;
        if (c.expectedWrites == 0) {
            // The file is where the secrets are read from then.
            const Settings loaded = Settings::load(folder, secrets);
            EXPECT_EQ(loaded.openaiAPIKey, "sk-3") << c.name;
            EXPECT_EQ(loaded.secretsPlace, SecretsPlace::fileNoKeyring) << c.name;
        }
    }
    ::umask(oldMask);

    test::ScopedEnvironment noKeychain;
    // Being set is enough, even to an empty value: the secrets then go to the file although the
    // fixture's store has a working service.
    noKeychain.set("Zelt_NO_KEYCHAIN", "");
    std::filesystem::remove_all(folder);
    settings.save(folder, store);
    EXPECT_EQ(fileContent().value("openai_api_key", ""), "sk-3");
    // The fixture's store was not used earlier in this test, so 0 shows that this save wrote
    // nothing to it.
    EXPECT_EQ(store.writes, 0);
}

// Entering a new key is the way past a locked item: the save replaces what it could not read,
// provided the store accepts the write.
TEST_F(SettingsTest, ALockedItemIsReplacedWhenTheStoreAllowsIt) {
    store.items[key].needsApproval = true;
    Settings settings;
    settings.openaiAPIKey = "sk-new";
    settings.save(folder, store);
    EXPECT_EQ(store.stored(key), "sk-new");
    EXPECT_FALSE(fileContent().contains("openai_api_key"));

    // Nothing entered: the locked item is left as it is.
    FakeSecretStore locked;
    locked.items[key].needsApproval = true;
    // The load finds no readable key. Saving that empty key must not be taken as a wish to delete
    // the item, or the locked secret would be lost.
    Settings::load(folder, locked).save(folder, locked);
    EXPECT_EQ(locked.writes, 0);
}

// The settings folder is the owner's alone, and temporaries of saves that were cut off (they
// may hold the API key) are removed by the next save once they are old enough.
TEST_F(SettingsTest, SaveMakesAPrivateFolderAndRemovesTemporariesOfCutOffSaves) {
    Settings settings;
    // This first save creates the folder, which the files written below need.
    settings.save(folder, store);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The three names separate the conditions for removal: stale has the temporary's name pattern
    // and is old, fresh has the pattern but is new and could belong to a save still running, and
    // foreign is old but named after another file.
    const auto stale = folder / ".settings.json.aB3dE5";
    const auto fresh = folder / ".settings.json.Xy7Zw1";
    const auto foreign = folder / ".other.json.aB3dE5";
    // Written now, so the three start with a current time; two of them are aged below.
    for (const auto& file : {stale, fresh, foreign}) writeFileAtomically(file, R"({"openai_api_key": "sk-1"})");
    // utimensat takes the access time first and the modification time second. Both are set to the
    // same moment, years back.
    const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    for (const auto& file : {stale, foreign}) ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);

    settings.save(folder, store);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(foreign));
}
