#pragma once

// The per-user store for the system's two secrets (the model-service API key and the saved
// PDF passwords). It never asks the user anything: an item that would need the user's
// approval reads as `needsApproval`. Reads are cached for three seconds; one lock serialises
// every read and write. Implementations supply the uncached store operations.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

enum class SecretAccount { openAIKey, pdfPasswords };

// The account attribute ("openai-api-key", "pdf-passwords") and the item label.
std::string_view accountName(SecretAccount account);
std::string_view accountLabel(SecretAccount account);

struct SecretReadResult {
    enum class Kind { found, failed, missing, needsApproval };
    Kind kind = Kind::missing;
    std::string text;         // for `found`
    std::int32_t status = 0;  // for `failed`

    static SecretReadResult found(std::string text) { return {Kind::found, std::move(text), 0}; }
    static SecretReadResult failed(std::int32_t status) { return {Kind::failed, {}, status}; }
    static SecretReadResult missing() { return {Kind::missing, {}, 0}; }
    static SecretReadResult needsApproval() { return {Kind::needsApproval, {}, 0}; }

    bool operator==(const SecretReadResult&) const = default;
};

class SecretStore {
public:
    static constexpr const char* service = "local.zeltara.zelt";
    static constexpr auto cacheLifetime = std::chrono::seconds{3};

    explicit SecretStore(Clock clock = systemClock());
    virtual ~SecretStore() = default;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // False when "Zelt_NO_KEYCHAIN" is set (to anything) or no store answers; the settings then
    // keep the secrets in their file.
    bool canStore();
    // Through the three-second cache; does not consult canStore.
    SecretReadResult read(SecretAccount account);
    // True when the item now holds `text` (for the empty text: no longer exists). False without
    // touching the store when canStore is false.
    bool write(SecretAccount account, std::string_view text);
    // A one-line status for the settings window.
    std::string describe(SecretAccount account);

protected:
    virtual bool available() = 0;
    virtual SecretReadResult readUncached(SecretAccount account) = 0;
    // Deletes the account's items, then adds one holding `text` unless it is empty.
    virtual bool writeUncached(SecretAccount account, std::string_view text) = 0;

private:
    Clock clock_;
    std::mutex lock_;
    std::map<SecretAccount, std::pair<SecretReadResult, Instant>> cache_;
};

}  // namespace zelt
