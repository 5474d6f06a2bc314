#pragma once

// The secret store on the desktop's Secret Service (GNOME Keyring, KWallet), through libsecret.
// Nothing here unlocks a collection or shows a prompt: a locked item reads as needsApproval
// and a write that would need unlocking fails, so the settings keep the secret in their file.

#include <chrono>
#include <memory>
#include <mutex>

#include "ZeltCore/platform/SecretStore.hpp"

namespace zelt {

// The Secret Service is started by D-Bus on the first call. One that is installed but does not
// start would hold that call for D-Bus's own time-out (25 s), so connecting is given at most
// `connectTimeout`; after that the store counts as unavailable until the program starts again,
// as where there is no keyring. Every later call on the service is bounded the same way. The
// first call can still take that long: callers on the GUI thread make it on a worker first.
//
// Threads: any thread may call; the connection is made once, under its own lock.
class LibsecretStore final : public SecretStore {
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{3000};

    explicit LibsecretStore(Clock clock = systemClock(), std::chrono::milliseconds connectTimeout = defaultConnectTimeout);
    ~LibsecretStore() override;

protected:
    bool available() override;
    SecretReadResult readUncached(SecretAccount account) override;
    bool writeUncached(SecretAccount account, std::string_view text) override;

private:
    struct Connection;
    Connection* connection();

    std::chrono::milliseconds connectTimeout_;
    std::mutex connectionLock_;
    bool connectionTried_ = false;
    std::unique_ptr<Connection> connection_;
};

// The process's one store on the user's keyring.
SecretStore& systemSecretStore();

}  // namespace zelt
