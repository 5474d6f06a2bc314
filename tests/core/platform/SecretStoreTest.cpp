/*
 * Checks the store's own rules on caching, refusing writes and wording results, without a real
 * keyring. The fake store keeps its items in memory and counts the reads and writes that reach
 * them, and the tests change those items directly to tell a cached answer from a new one.
 */
#include <gtest/gtest.h>

#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace zelt;
using zelt::test::FakeSecretStore;

namespace {
constexpr auto account = SecretAccount::openAIKey;
}

TEST(SecretStore, ReadsAreCachedForThreeSecondsAndWritesDropTheCache) {
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    Instant now{};
    // The clock returns the local variable by reference, so moving it ages the cache without any
    // waiting.
    FakeSecretStore store([&] { return now; });
    store.items[account].value = "one";

    EXPECT_EQ(store.read(account), SecretReadResult::found("one"));
    now += std::chrono::milliseconds{2999};
    store.items[account].value = "changed behind our back";
    EXPECT_EQ(store.read(account), SecretReadResult::found("one"));
    EXPECT_EQ(store.uncachedReads, 1);

    // The entry is now exactly 3000 ms old and no longer counts; at 2999 ms it still did.
    now += std::chrono::milliseconds{1};
    EXPECT_EQ(store.read(account), SecretReadResult::found("changed behind our back"));
    EXPECT_EQ(store.uncachedReads, 2);

    EXPECT_TRUE(store.write(account, "two"));
    EXPECT_EQ(store.read(account), SecretReadResult::found("two"));
    // No time has passed since the last read, so the third uncached read is due to the write
    // alone.
    EXPECT_EQ(store.uncachedReads, 3);

    // The empty text deletes the item.
    EXPECT_TRUE(store.write(account, ""));
    EXPECT_EQ(store.read(account), SecretReadResult::missing());
}

TEST(SecretStore, NoKeychainVariableStopsWritesButNotReads) {
    // The empty value counts as well: being set is what matters, not the content.
    for (const char* value : {"", "1"}) {
        test::ScopedEnvironment environment;
        environment.set("Zelt_NO_KEYCHAIN", value);
        FakeSecretStore store;
        store.items[account].value = "stored";
        EXPECT_FALSE(store.canStore());
        EXPECT_FALSE(store.write(account, "new"));
        // The refusal comes before the items are touched, so the stored secret survives.
        EXPECT_EQ(store.writes, 0);
        EXPECT_EQ(store.read(account), SecretReadResult::found("stored"));
    }
    test::ScopedEnvironment environment;
    environment.unset("Zelt_NO_KEYCHAIN");
    FakeSecretStore store;
    store.serviceAvailable = false;
    EXPECT_FALSE(store.canStore());
    EXPECT_FALSE(store.write(account, "new"));
}

TEST(SecretStore, DescribesEveryResult) {
    FakeSecretStore store;
    const auto pdf = SecretAccount::pdfPasswords;
    EXPECT_EQ(store.describe(pdf), "not set");
    store.items[account].value = "k";
    EXPECT_EQ(store.describe(account), "stored in the system keyring");

    FakeSecretStore locked;
    locked.items[account].needsApproval = true;
    // An error code of 0 still counts as a failure and is not taken for a missing item.
    locked.items[pdf].readError = 0;
    EXPECT_EQ(locked.describe(account), "in the system keyring, but this copy of the program is not on its access list");
    EXPECT_EQ(locked.describe(pdf), "system keyring error 0");

    EXPECT_EQ(accountName(account), "openai-api-key");
    EXPECT_EQ(accountLabel(pdf), "Zelt: saved PDF passwords");
}
