/*
 * Exercises the store against a real Secret Service in three states: working in a private keyring,
 * absent, and started but never answering. Environment variables from the ctest wrappers decide
 * which tests run, and the others skip themselves. Each test that runs first unsets
 * Zelt_NO_KEYCHAIN, because that variable makes a store refuse writes. Settings are also saved and
 * loaded through the store, to show that a secret goes to the keyring when the store accepts it
 * and to settings.json when it does not. The two private-keyring tests work on the same account of
 * one keyring, so their order matters.
 */
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>

#include "ZeltCore/platform/LibsecretStore.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

// These tests write to the Secret Service, so they run only in the private keyring that the
// ctest wrapper "with-private-keyring" starts, never in the user's own.
#define REQUIRE_PRIVATE_KEYRING()                                                                        \
    if (!std::getenv("ZELT_TEST_PRIVATE_KEYRING"))                                                       \
    GTEST_SKIP() << "needs a private Secret Service; run through tests/support/with-private-keyring " \
                    "(ctest test LibsecretStore.InPrivateKeyring)"

namespace {
constexpr auto key = SecretAccount::openAIKey;
constexpr auto pdf = SecretAccount::pdfPasswords;
}  // namespace

TEST(LibsecretStore, StoresReplacesAndDeletesSecrets) {
    REQUIRE_PRIVATE_KEYRING();
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    LibsecretStore store;
    ASSERT_TRUE(store.canStore());

    // Holds only in a keyring that starts without this account, so a second run in the same
    // keyring would fail here unless the item was removed.
    EXPECT_EQ(store.read(key), SecretReadResult::missing());
    EXPECT_TRUE(store.write(key, "sk-ž 1"));
    EXPECT_EQ(store.read(key), SecretReadResult::found("sk-ž 1"));
    EXPECT_TRUE(store.write(key, "sk-2"));
    EXPECT_EQ(store.describe(key), "stored in the system keyring");
    // The accounts are separate items: two writes to the key leave the passwords missing.
    EXPECT_EQ(store.read(pdf), SecretReadResult::missing());

    LibsecretStore other;  // no shared cache: this reads the keyring itself
    EXPECT_EQ(other.read(key), SecretReadResult::found("sk-2"));

    test::TempDir folder;
    Settings settings;
    settings.openaiAPIKey = "sk-3";
    settings.pdfPasswords = {"a", "b"};
    settings.save(folder.path(), store);
    const nlohmann::json file = readJSONFile(folder / "settings.json").value();
    EXPECT_FALSE(file.contains("openai_api_key"));
    EXPECT_FALSE(file.contains("pdf_passwords"));
    // A new store has no cached reads, and the file was just shown to lack both secrets, so they
    // can only come from the keyring.
    LibsecretStore third;
    const Settings loaded = Settings::load(folder.path(), third);
    EXPECT_EQ(loaded.openaiAPIKey, "sk-3");
    EXPECT_EQ(loaded.pdfPasswords, settings.pdfPasswords);
    EXPECT_FALSE(loaded.keychainBlocked);

    // The save above filled this account. Writing empty text deletes the item, so the next read
    // gives missing and not a found empty text.
    EXPECT_TRUE(store.write(pdf, ""));
    EXPECT_EQ(store.read(pdf), SecretReadResult::missing());
}

// Runs last: it leaves the keyring locked.
TEST(LibsecretStore, ALockedKeyringIsNeverUnlockedAndKeepsNewSecretsInTheFile) {
    REQUIRE_PRIVATE_KEYRING();
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    {
        // The scope ends this store before the keyring is locked. The store used afterwards is a
        // new one, so it cannot answer from a cached value.
        LibsecretStore store;
        ASSERT_TRUE(store.write(key, "sk-old"));
    }

    // GLib calls expect this to be null on entry and set it only on failure. The two assertions
    // below end the test before a set error could be passed on.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_TRUE(service) << (error ? error->message : "");
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // The lookup can also give null without an error, when no collection has the default alias,
    // hence the check before reading the message.
    ASSERT_TRUE(collection) << (error ? error->message : "");
    // The list takes no reference of its own. g_list_free releases only the list's nodes, so the
    // collection still needs its own unref.
    GList* objects = g_list_append(nullptr, collection);
    EXPECT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);

    LibsecretStore store;
    EXPECT_EQ(store.read(key), SecretReadResult::needsApproval());
    EXPECT_EQ(store.describe(key), "in the system keyring, but this copy of the program is not on its access list");
    EXPECT_FALSE(store.write(key, "sk-new"));

    test::TempDir folder;
    Settings settings;
    settings.openaiAPIKey = "sk-new";
    // The keyring still holds "sk-old" but refuses the new key, so save() puts "sk-new" in the
    // file. Loading then reports the keychain as blocked and still returns the newer key from the
    // file.
    settings.save(folder.path(), store);
    EXPECT_EQ(readJSONFile(folder / "settings.json").value().value("openai_api_key", ""), "sk-new");
    const Settings loaded = Settings::load(folder.path(), store);
    EXPECT_TRUE(loaded.keychainBlocked);
    EXPECT_EQ(loaded.openaiAPIKey, "sk-new");
}

TEST(LibsecretStoreWithoutService, CannotStoreWhenNoSecretServiceAnswers) {
    if (std::getenv("ZELT_TEST_PRIVATE_KEYRING")) GTEST_SKIP() << "a Secret Service is running here";
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    environment.unset("DISPLAY");
    test::TempDir nowhere;
    // The address names a socket in a fresh temporary folder where nothing was created, so there
    // is no bus to connect to.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (nowhere / "no-bus").string());
    LibsecretStore store;
    EXPECT_FALSE(store.canStore());
    EXPECT_FALSE(store.write(key, "sk"));
    EXPECT_EQ(store.read(key).kind, SecretReadResult::Kind::failed);
}

// Run through tests/support/with-stalled-keyring: D-Bus starts a Secret Service that never
// answers. The first call gives up after the store's connection time-out (D-Bus itself would
// wait 25 s), and the store then counts as unavailable without waiting again.
TEST(LibsecretStoreStalled, AKeyringThatNeverStartsIsUnavailableAfterAShortWait) {
    if (!std::getenv("ZELT_TEST_STALLED_KEYRING")) {
        GTEST_SKIP() << "needs a stalled Secret Service; run through tests/support/with-stalled-keyring "
                        "(ctest test LibsecretStore.InStalledKeyring)";
    }
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    LibsecretStore store(systemClock(), std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.canStore());
    // Far below D-Bus's 25 s, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // If each of these two calls waited the 500 ms again, together they would take at least 1 s
    // and miss the bound.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.write(key, "sk-1"));
    EXPECT_EQ(store.read(key).kind, SecretReadResult::Kind::failed);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));

    test::TempDir folder;
    Settings settings;
    settings.openaiAPIKey = "sk-2";
    settings.save(folder.path(), store);
    EXPECT_EQ(readJSONFile(folder / "settings.json").value()["openai_api_key"], "sk-2");
}
