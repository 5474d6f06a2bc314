#pragma once

// The settings window's rules without widgets: the form's values and how they come from and
// go back into the settings, the key test's filter and status line, the pickers' entries and
// the last backup's line. SettingsWindow shows what these compute. Plain values.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/store/Settings.hpp"

namespace zeltara::settings {

inline constexpr int minConcurrency = 1;
inline constexpr int maxConcurrency = 8;

// What the form edits; the values it starts with are seen only until the first load.
struct Form {
    std::string apiKey;
    std::string ocrModel;
    std::string extractionModel;
    std::string passwords;  // separated by commas
    int concurrency = 4;
    std::string chatModel;
    std::string chatEffort = "low";
    std::string realtimeModel = zelt::Settings::defaultRealtimeModel;
    std::string realtimeVoice = "marin";
    std::string transcriptionModel = "gpt-4o-mini-transcribe";
    bool pushToTalk = false;
    bool saveChats = true;

    bool operator==(const Form&) const = default;
};

// The form as loaded settings fill it.
Form formFrom(const zelt::Settings& settings);

// `loaded` with the form's values in place: blank models take their defaults, the key and the
// passwords are trimmed; what the form does not show stays as loaded.
zelt::Settings applied(const Form& form, zelt::Settings loaded);

// The passwords field split at commas, each piece trimmed of spaces and tabs, empty ones
// dropped; order and repetitions stay.
std::vector<std::string> splitPasswords(std::string_view text);

// The listed model ids that "Pick from your account" offers, in the listed order.
std::vector<std::string> offeredModels(const std::vector<std::string>& ids);

// "Key works — 120 models available." for every id the service listed.
std::string keyWorksText(std::size_t listed);

// A picker's entries: the current value first when the offered list lacks it, then the list.
std::vector<std::string> pickerEntries(const std::string& current, const std::vector<std::string>& offered);

// A voice as the picker shows it: the first letter of each word upper case, the rest lower.
std::string voiceTitle(std::string_view voice);

// The reasoning efforts with their titles; a stored effort not among them comes first as it is.
std::vector<std::pair<std::string, std::string>> effortEntries(const std::string& current);

// Where the key and the PDF passwords are, as the note under the key and the passwords' tip
// say it: as the settings were read, then as each save put them. Only a known place is named;
// the settings file by its real path, "~/…" under `home`.
struct SecretsNotes {
    std::string note;
    std::string passwordsTip;

    bool operator==(const SecretsNotes&) const = default;
};
SecretsNotes secretsNotes(zelt::SecretsPlace place, bool keyFromEnvironment, const std::filesystem::path& settingsFile,
                          const std::filesystem::path& home);

// "Stored only on this computer at …/settings.json (mode 600), not in the Medical folder."
std::string settingsFileNote(const std::filesystem::path& settingsFile, const std::filesystem::path& home);

// The stepper's next value: `concurrency` moved by `delta`, kept within 1 to 8.
int steppedConcurrency(int concurrency, int delta);

}  // namespace zeltara::settings
