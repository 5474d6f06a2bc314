#pragma once

// The secret store on the desktop's Secret Service (GNOME Keyring, KWallet), through libsecret.
// Nothing here unlocks a collection or shows a prompt: a locked item reads as needsApproval
// and a write that would need unlocking fails, so the settings keep the secret in their file.

#include <memory>
#include <mutex>

#include "ZeltCore/store/SecretStore.hpp"

namespace zelt {

class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(Clock clock = systemClock());
    ~LibsecretStore() override;

protected:
    bool available() override;
    SecretReadResult readUncached(SecretAccount account) override;
    bool writeUncached(SecretAccount account, std::string_view text) override;

private:
    struct Connection;
    Connection* connection();

    std::mutex connectionLock_;
    bool connectionTried_ = false;
    std::unique_ptr<Connection> connection_;
};

// The process's one store on the user's keyring.
SecretStore& systemSecretStore();

}  // namespace zelt
