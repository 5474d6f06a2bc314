#pragma once

#include <map>
#include <optional>
#include <string>

#include "ZeltCore/platform/SecretStore.hpp"

namespace zelt::test {

// An in-memory secret store whose items can be made unreadable or unwritable.
class FakeSecretStore final : public SecretStore {
public:
    struct Item {
        std::optional<std::string> value;     // nothing: no item
        bool needsApproval = false;           // an item exists that this program may not read
        std::optional<std::int32_t> readError;  // reads fail with this status
        bool writeFails = false;
    };

    explicit FakeSecretStore(Clock clock = systemClock()) : SecretStore(std::move(clock)) {}

    bool serviceAvailable = true;
    std::map<SecretAccount, Item> items;
    int uncachedReads = 0;
    int writes = 0;

    // The stored text, or nothing when there is no readable item.
    std::optional<std::string> stored(SecretAccount account) const;

protected:
    bool available() override { return serviceAvailable; }
    SecretReadResult readUncached(SecretAccount account) override;
    bool writeUncached(SecretAccount account, std::string_view text) override;
};

}  // namespace zelt::test
