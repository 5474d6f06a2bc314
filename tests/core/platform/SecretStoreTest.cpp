#include <gtest/gtest.h>

#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace zelt;
using zelt::test::FakeSecretStore;

namespace {
constexpr auto key = SecretAccount::openAIKey;
}

TEST(SecretStore, ReadsAreCachedForThreeSecondsAndWritesDropTheCache) {
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    Instant now{};
    FakeSecretStore store([&] { return now; });
    store.items[key].value = "one";

    EXPECT_EQ(store.read(key), SecretReadResult::found("one"));
    now += std::chrono::milliseconds{2999};
    store.items[key].value = "changed behind our back";
    EXPECT_EQ(store.read(key), SecretReadResult::found("one"));
    EXPECT_EQ(store.uncachedReads, 1);

    now += std::chrono::milliseconds{1};
    EXPECT_EQ(store.read(key), SecretReadResult::found("changed behind our back"));
    EXPECT_EQ(store.uncachedReads, 2);

    EXPECT_TRUE(store.write(key, "two"));
    EXPECT_EQ(store.read(key), SecretReadResult::found("two"));
    EXPECT_EQ(store.uncachedReads, 3);

    // The empty text deletes the item.
    EXPECT_TRUE(store.write(key, ""));
    EXPECT_EQ(store.read(key), SecretReadResult::missing());
}

TEST(SecretStore, NoKeychainVariableStopsWritesButNotReads) {
    for (const char* value : {"", "1"}) {
        test::ScopedEnvironment environment;
        environment.set("Zelt_NO_KEYCHAIN", value);
        FakeSecretStore store;
        store.items[key].value = "stored";
        EXPECT_FALSE(store.canStore());
        EXPECT_FALSE(store.write(key, "new"));
        EXPECT_EQ(store.writes, 0);
        EXPECT_EQ(store.read(key), SecretReadResult::found("stored"));
    }
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    FakeSecretStore store;
    store.serviceAvailable = false;
    EXPECT_FALSE(store.canStore());
    EXPECT_FALSE(store.write(key, "new"));
}

TEST(SecretStore, DescribesEveryResult) {
    FakeSecretStore store;
    const auto pdf = SecretAccount::pdfPasswords;
    EXPECT_EQ(store.describe(pdf), "not set");
    store.items[key].value = "k";
    EXPECT_EQ(store.describe(key), "stored in the system keyring");

    FakeSecretStore locked;
    locked.items[key].needsApproval = true;
    locked.items[pdf].readError = 0;
    EXPECT_EQ(locked.describe(key), "in the system keyring, but this copy of the program is not on its access list");
    EXPECT_EQ(locked.describe(pdf), "system keyring error 0");

    EXPECT_EQ(accountName(key), "openai-api-key");
    EXPECT_EQ(accountLabel(pdf), "Zelt: saved PDF passwords");
}
