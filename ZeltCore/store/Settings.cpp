#include "ZeltCore/store/Settings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

#include "ZeltCore/platform/LibsecretStore.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace fs = std::filesystem;

namespace {

constexpr const char* fileName = "settings.json";

// The stored password list: a JSON array of texts, or nothing.
std::optional<std::vector<std::string>> passwordList(const SecretReadResult& result) {
    if (result.kind != SecretReadResult::Kind::found) return std::nullopt;
    const std::optional<nlohmann::json> value = parseJSON(result.text);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> list;
    for (const nlohmann::json& item : *value) {
        if (!item.is_string()) return std::nullopt;
        list.push_back(item.get<std::string>());
    }
    return list;
}

bool writeAndVerify(SecretStore& secrets, SecretAccount account, const std::string& text) {
    return secrets.write(account, text) && secrets.read(account) == SecretReadResult::found(text);
}

void writeFile(const fs::path& folder, const Settings& settings, bool secretsInFile) {
    createPrivateFolder(folder);
    // Temporaries of saves that were cut off may hold the secrets too.
    removeStaleTemporaries(folder, fileName);
    const fs::path file = folder / fileName;
    // Private from the moment the temporary file exists: it may hold the secrets.
    writeJSONFile(file, settings.toJSON(secretsInFile), {.privateFile = true});
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// Adds to `into` each password of `from` that it lacks, keeping the order of both.
void addMissing(std::vector<std::string>& into, const std::vector<std::string>& from) {
    for (const std::string& password : from) {
        if (std::find(into.begin(), into.end(), password) == into.end()) into.push_back(password);
    }
}

// Moves secrets that an older version (or an unusable keyring) left in the file into the store,
// then rewrites the file without them. Any doubt leaves the file as it is. False when the file
// still holds secrets that the store did not take.
bool moveSecretsIntoStore(const fs::path& folder, const Settings& fromFile, SecretStore& secrets) {
    const std::string key = text::trim(fromFile.openaiAPIKey.value_or(""));
    if (!key.empty()) {
        if (!writeAndVerify(secrets, SecretAccount::openAIKey, key)) return false;
    } else if (fromFile.pdfPasswords.empty()) {
        return true;
    }
    if (!fromFile.pdfPasswords.empty()) {
        std::vector<std::string> merged = passwordList(secrets.read(SecretAccount::pdfPasswords)).value_or(std::vector<std::string>{});
        addMissing(merged, fromFile.pdfPasswords);
        if (!writeAndVerify(secrets, SecretAccount::pdfPasswords, encodeCompactJSON(merged))) return false;
    }
    try {
        writeFile(folder, fromFile, false);
    } catch (const std::exception&) {
        // The secrets are safe in the store; the file keeps its copy until the next save.
    }
    return true;
}

// Brings one account to `value`. False when the value could not be stored, so that save puts
// the secrets into the file instead.
bool updateAccount(SecretStore& secrets, SecretAccount account, const std::string& value) {
    const SecretReadResult current = secrets.read(account);
    switch (current.kind) {
        case SecretReadResult::Kind::found:
            return current.text == value || secrets.write(account, value);
        case SecretReadResult::Kind::missing:
        case SecretReadResult::Kind::needsApproval:
            // A locked or foreign item is replaced only when there is something to store.
            return value.empty() || secrets.write(account, value);
        case SecretReadResult::Kind::failed:
            // The item cannot be seen, so it cannot be brought to the new value: keep the
            // value in the file rather than nowhere.
            return false;
    }
    return false;
}

// The settings from the file and the keyring; with `moveSecrets`, secrets left in the file are
// moved into the keyring first (which writes both), otherwise nothing is written.
Settings settingsFrom(const fs::path& supportFolder, SecretStore& secrets, bool moveSecrets) {
    Settings settings = readJSONFileAs<Settings>(supportFolder / fileName).value_or(Settings{});
    settings.keychainBlocked = false;
    settings.keyFromEnvironment = false;
    settings.settingsFile = supportFolder / fileName;
    // Without a keyring every save goes to the file, so that place is known before one.
    settings.secretsPlace = SecretsPlace::fileNoKeyring;

    if (secrets.canStore()) {
        const std::string fileKey = text::trim(settings.openaiAPIKey.value_or(""));
        const std::vector<std::string> filePasswords = settings.pdfPasswords;
        // Without moving, the secrets still in the file are told as a move would leave them:
        // the file's key in place of the keyring's, its passwords added to the keyring's.
        const bool moved = moveSecrets ? moveSecretsIntoStore(supportFolder, settings, secrets)
                                       : fileKey.empty() && filePasswords.empty();
        if (!moveSecrets && !fileKey.empty()) settings.openaiAPIKey = fileKey;

        const SecretReadResult key = secrets.read(SecretAccount::openAIKey);
        if (key.kind == SecretReadResult::Kind::found && (moveSecrets || fileKey.empty())) {
            settings.openaiAPIKey = key.text;
        }
        const SecretReadResult passwords = secrets.read(SecretAccount::pdfPasswords);
        if (passwords.kind == SecretReadResult::Kind::found) {
            settings.pdfPasswords = passwordList(passwords).value_or(std::vector<std::string>{});
            if (!moveSecrets) addMissing(settings.pdfPasswords, filePasswords);
        }
        bool inKeyring = false;
        for (const SecretReadResult* result : {&key, &passwords}) {
            if (result->kind == SecretReadResult::Kind::needsApproval || result->kind == SecretReadResult::Kind::failed) {
                settings.keychainBlocked = true;
            }
            if (result->kind == SecretReadResult::Kind::found ||
                result->kind == SecretReadResult::Kind::needsApproval) {
                inKeyring = true;
            }
        }
        // A keyring that answers may still refuse a write: with nothing in it yet, only a save
        // tells where the secrets go.
        settings.secretsPlace = !moved      ? SecretsPlace::fileKeyringRefused
                                : inKeyring ? SecretsPlace::keyring
                                            : SecretsPlace::undecided;
    }

    if (const char* environmentKey = std::getenv("OPENAI_API_KEY"); environmentKey && *environmentKey) {
        if (!settings.openaiAPIKey || settings.openaiAPIKey->empty()) {
            settings.openaiAPIKey = environmentKey;
            settings.keyFromEnvironment = true;
        }
    }
    return settings;
}

}  // namespace

bool Settings::hasAPIKey() const { return openaiAPIKey && !text::trimBlanks(*openaiAPIKey).empty(); }

nlohmann::json Settings::toJSON(bool secretsInFile) const {
    nlohmann::json object = jsonRecord::encode(*this);
    if (!secretsInFile) {
        object.erase(std::string(jsonRecord::keyOf(&Settings::openaiAPIKey)));
        object.erase(std::string(jsonRecord::keyOf(&Settings::pdfPasswords)));
    }
    return object;
}

std::optional<Settings> Settings::fromJSON(const nlohmann::json& value) {
    return jsonRecord::tryDecode<Settings>(value);
}

Settings Settings::load() { return load(LibraryPaths::supportDir(), systemSecretStore()); }

Settings Settings::loadReadOnly() { return loadReadOnly(LibraryPaths::supportDir(), systemSecretStore()); }

SecretsPlace Settings::save() const { return save(LibraryPaths::supportDir(), systemSecretStore()); }

Settings Settings::load(const fs::path& supportFolder, SecretStore& secrets) {
    return settingsFrom(supportFolder, secrets, true);
}

Settings Settings::loadReadOnly(const fs::path& supportFolder, SecretStore& secrets) {
    return settingsFrom(supportFolder, secrets, false);
}

SecretsPlace Settings::save(const fs::path& supportFolder, SecretStore& secrets) const {
    // A key from the environment is used, never stored: only a key the user saved is. None is
    // stored in its place, so the keyring's item (a locked one included) stays as it is.
    Settings stored = *this;
    if (keyFromEnvironment) stored.openaiAPIKey = std::nullopt;
    SecretsPlace place = SecretsPlace::fileNoKeyring;
    if (secrets.canStore()) {
        const std::string passwords = pdfPasswords.empty() ? std::string() : encodeCompactJSON(pdfPasswords);
        const bool keyStored =
            keyFromEnvironment || updateAccount(secrets, SecretAccount::openAIKey, text::trim(openaiAPIKey.value_or("")));
        const bool passwordsStored = updateAccount(secrets, SecretAccount::pdfPasswords, passwords);
        place = keyStored && passwordsStored ? SecretsPlace::keyring : SecretsPlace::fileKeyringRefused;
    }
    writeFile(supportFolder, stored, inSettingsFile(place));
    return place;
}

}  // namespace zelt
