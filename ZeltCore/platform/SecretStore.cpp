/*
 * Answers reads of the secrets from a short-lived cache in front of the store operations that a
 * subclass supplies. A read goes to the store when the account has no fresh entry, and then keeps
 * whatever came back, failures included.
 */
#include "ZeltCore/platform/SecretStore.hpp"

#include <cstdlib>

#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

std::string_view accountName(SecretAccount account) {
    return account == SecretAccount::openAIKey ? "openai-api-key" : "pdf-passwords";
}

std::string_view accountLabel(SecretAccount account) {
    return account == SecretAccount::openAIKey ? "Zelt: OpenAI API key" : "Zelt: saved PDF passwords";
}

SecretStore::SecretStore(Clock clock) : clock_(std::move(clock)) {}

bool SecretStore::canStore() {
    if (std::getenv("Zelt_NO_KEYCHAIN")) return false;
    return available();
}

SecretReadResult SecretStore::read(SecretAccount account) {
    std::lock_guard guard(lock_);
    const Instant now = clock_();
    if (const auto cached = cache_.find(account); cached != cache_.end()) {
        const Instant readAt = cached->second.second;
        // With an entry read at 10 s, a read at 12 s is served from it and one at 13 s is not. A
        // clock set back to 9 s also makes it stale; otherwise it could be served far too long.
        if (now >= readAt && now - readAt < cacheLifetime) return cached->second.first;
    }
    SecretReadResult result = readUncached(account);
    cache_[account] = {result, now};
    return result;
}

bool SecretStore::write(SecretAccount account, std::string_view text) {
    if (!canStore()) return false;
    std::lock_guard guard(lock_);
    // Dropped before the outcome is known: a write that fails may already have deleted the old
    // item, so the next read must ask the store.
    cache_.erase(account);
    return writeUncached(account, text);
}

std::string SecretStore::describe(SecretAccount account) {
    const SecretReadResult result = read(account);
    switch (result.kind) {
        case SecretReadResult::Kind::found: return "stored in the system keyring";
        case SecretReadResult::Kind::missing: return "not set";
        case SecretReadResult::Kind::needsApproval:
            return "in the system keyring, but this copy of the program is not on its access list";
        case SecretReadResult::Kind::failed: break;
    }
    return "system keyring error " + numbers::integer(result.status);
}

}  // namespace zelt
