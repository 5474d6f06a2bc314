#pragma once

// The user's configuration in "settings.json" of the support folder. The two secrets (the API
// key and the PDF passwords) live in the secret store whenever it can hold them, and in the
// file otherwise.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/platform/SecretStore.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// Where the two secrets are kept, as far as is known.
enum class SecretsPlace {
    // None is stored yet and a keyring answers: whether it takes them is known only once a save
    // has tried.
    undecided,
    keyring,
    // "settings.json", as no keyring answers (none runs, or "Zelt_NO_KEYCHAIN" is set).
    fileNoKeyring,
    // "settings.json", as the keyring answered but did not store them (it has no default
    // collection, or its unlock was cancelled).
    fileKeyringRefused,
};

inline bool inSettingsFile(SecretsPlace place) {
    return place == SecretsPlace::fileNoKeyring || place == SecretsPlace::fileKeyringRefused;
}

struct Settings {
    static constexpr const char* defaultModel = "gpt-6.2-astra";
    static constexpr const char* defaultChatModel = "gpt-6.2-sol";
    static constexpr const char* defaultRealtimeModel = "gpt-realtime-2.1";
    static inline const std::vector<std::string> realtimeModels{"gpt-realtime-2.1", "gpt-realtime-2.1-mini",
                                                                "gpt-realtime", "gpt-realtime-mini"};
    static inline const std::vector<std::string> realtimeVoices{"marin", "cedar", "alloy", "ash",     "ballad",
                                                                "coral", "echo",  "sage",  "shimmer", "verse"};
    static inline const std::vector<std::string> transcriptionModels{"gpt-4o-mini-transcribe", "gpt-4o-transcribe",
                                                                     "gpt-live-transcribe"};

    std::optional<std::string> openaiAPIKey;  // openai_api_key
    std::string ocrModel = defaultModel;
    std::string extractionModel = defaultModel;
    std::vector<std::string> pdfPasswords;
    std::int64_t concurrency = 4;
    std::string chatModel = defaultChatModel;
    std::string chatEffort = "low";
    std::string realtimeModel = defaultRealtimeModel;
    std::string realtimeVoice = "marin";
    std::string transcriptionModel = "gpt-4o-mini-transcribe";
    bool pushToTalk = false;
    bool saveChats = true;
    // Set by load when a stored secret exists that could not be read; never written.
    bool keychainBlocked = false;
    // Set by load: where the secrets are (the file also where no keyring answers, as every save
    // puts them there then); what the screens say about it follows this and save's answer.
    // Never written.
    SecretsPlace secretsPlace = SecretsPlace::undecided;
    // Set by load when the key is the one of "OPENAI_API_KEY", none being stored. Never written;
    // while it is set, save stores no key (a caller that stores the user's own key clears it).
    bool keyFromEnvironment = false;
    // Set by load: the settings file it read, where save writes. Never written.
    std::filesystem::path settingsFile;

    // The current settings from the support folder and the system keyring. Never fails: what
    // cannot be read takes its default.
    // Secrets an older version (or a keyring that refused them) left in the file are moved into
    // the keyring, which rewrites the file.
    static Settings load();
    static Settings load(const std::filesystem::path& supportFolder, SecretStore& secrets);
    // The same without moving anything or writing anywhere: reads the file and the keyring
    // only, and tells the secrets still in the file as a move would leave them (the place
    // then is the file), so it may run beside a save without undoing it.
    static Settings loadReadOnly();
    static Settings loadReadOnly(const std::filesystem::path& supportFolder, SecretStore& secrets);

    // Stores the secrets in the keyring when it can hold them, else in the file, and writes
    // "settings.json" (mode 0600); answers where the secrets went (never `undecided`). A key
    // from the environment is left out, in the keyring and in the file. Throws
    // only file errors (std::filesystem::filesystem_error, FileWriteError); a keyring failure
    // sends the secrets into the file instead.
    SecretsPlace save() const;
    SecretsPlace save(const std::filesystem::path& supportFolder, SecretStore& secrets) const;

    // True when the key holds more than spaces and tabs.
    bool hasAPIKey() const;

    // The file's object; the secrets only when `secretsInFile`.
    nlohmann::json toJSON(bool secretsInFile) const;
    // Every key is optional (missing or null takes the default); a value of the wrong kind
    // makes the whole file unreadable.
    static std::optional<Settings> fromJSON(const nlohmann::json& value);

    // `keychainBlocked`, `secretsPlace`, `keyFromEnvironment` and `settingsFile` belong to this
    // copy of the settings and are not described.
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("openai_api_key", &Settings::openaiAPIKey),
            jsonFieldOrDefault("ocr_model", &Settings::ocrModel),
            jsonFieldOrDefault("extraction_model", &Settings::extractionModel),
            jsonFieldOrDefault("pdf_passwords", &Settings::pdfPasswords),
            jsonFieldOrDefault("concurrency", &Settings::concurrency),
            jsonFieldOrDefault("chat_model", &Settings::chatModel),
            jsonFieldOrDefault("chat_effort", &Settings::chatEffort),
            jsonFieldOrDefault("realtime_model", &Settings::realtimeModel),
            jsonFieldOrDefault("realtime_voice", &Settings::realtimeVoice),
            jsonFieldOrDefault("transcription_model", &Settings::transcriptionModel),
            jsonFieldOrDefault("push_to_talk", &Settings::pushToTalk),
            jsonFieldOrDefault("save_chats", &Settings::saveChats),
        };
    }

    bool operator==(const Settings&) const = default;
};

}  // namespace zelt
