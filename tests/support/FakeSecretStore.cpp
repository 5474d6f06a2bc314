/*
 * Serves secrets from a map of items whose switches decide how a read or write ends. Both
 * overrides count the call before they look at the item, so a refused one counts too.
 */
#include "tests/support/FakeSecretStore.hpp"

namespace zelt::test {

std::optional<std::string> FakeSecretStore::stored(SecretAccount account) const {
    const auto found = items.find(account);
    if (found == items.end() || found->second.needsApproval) return std::nullopt;
    return found->second.value;
}

SecretReadResult FakeSecretStore::readUncached(SecretAccount account) {
    ++uncachedReads;
    // An account not yet in the map gets a default item here, which then reads as missing.
    const Item& item = items[account];
    if (item.readError) return SecretReadResult::failed(*item.readError);
    if (item.needsApproval) return SecretReadResult::needsApproval();
    if (!item.value) return SecretReadResult::missing();
    return SecretReadResult::found(*item.value);
}

bool FakeSecretStore::writeUncached(SecretAccount account, std::string_view text) {
    ++writes;
    Item& item = items[account];
    if (item.writeFails) return false;
    // A write that succeeds also lifts whatever kept the item from being read. Empty text leaves
    // no value, so the next read reports it missing.
    item.needsApproval = false;
    item.readError.reset();
    item.value = text.empty() ? std::nullopt : std::optional<std::string>(text);
    return true;
}

}  // namespace zelt::test
