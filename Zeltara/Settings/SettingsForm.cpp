/*
 * Converts between the stored settings and the plain values a settings form edits, and supplies
 * the entries and notes shown with them. formFrom() fills the form and applied() writes it back
 * over the loaded settings, turning blank fields into an absent key or a default model. The
 * remaining functions compute picker entries, step the concurrency within its range and say where
 * the secrets are kept. None of them reads or writes a file.
 */
#include "Zeltara/Settings/SettingsForm.hpp"

#include <algorithm>
#include <array>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "Zeltara/Settings/SettingsTexts.hpp"
#include "Zeltara/Shared/HomePath.hpp"

namespace zeltara::settings {

namespace fs = std::filesystem;

Form formFrom(const zelt::Settings& settings) {
    Form form;
    form.apiKey = settings.openaiAPIKey.value_or("");
    form.ocrModel = settings.ocrModel;
    form.extractionModel = settings.extractionModel;
    form.passwords = zelt::text::join(settings.pdfPasswords, ", ");
    // Clamped while still 64 bits wide, then narrowed. Narrowed first, 4294967297 would become 1
    // and pass for a valid small number instead of ending at the maximum.
    form.concurrency = static_cast<int>(std::clamp<std::int64_t>(settings.concurrency, minConcurrency, maxConcurrency));
    form.chatModel = settings.chatModel;
    form.chatEffort = settings.chatEffort;
    form.realtimeModel = settings.realtimeModel;
    form.realtimeVoice = settings.realtimeVoice;
    form.transcriptionModel = settings.transcriptionModel;
    form.pushToTalk = settings.pushToTalk;
    form.saveChats = settings.saveChats;
    return form;
}

// Starts from the loaded settings and overwrites only what the form holds, so any other setting
// survives a save.
zelt::Settings applied(const Form& form, zelt::Settings loaded) {
    loaded.openaiAPIKey = zelt::text::nilIfBlank(form.apiKey);
    loaded.ocrModel = zelt::text::nilIfBlank(form.ocrModel).value_or(zelt::Settings::defaultModel);
    // Must follow the line above: a blank extraction model takes the OCR model just settled. With
    // "a" for OCR and a blank here both become "a"; with both blank, both become the default
    // model.
    loaded.extractionModel = zelt::text::nilIfBlank(form.extractionModel).value_or(loaded.ocrModel);
    loaded.pdfPasswords = splitPasswords(form.passwords);
    loaded.concurrency = form.concurrency;
    loaded.chatModel = zelt::text::nilIfBlank(form.chatModel).value_or(zelt::Settings::defaultChatModel);
    loaded.chatEffort = form.chatEffort;
    loaded.realtimeModel = form.realtimeModel;
    loaded.realtimeVoice = form.realtimeVoice;
    loaded.transcriptionModel = form.transcriptionModel;
    loaded.pushToTalk = form.pushToTalk;
    loaded.saveChats = form.saveChats;
    return loaded;
}

// Takes apart what formFrom() joined with ", ". The text "one, two,," gives "one" and "two":
// spaces and tabs around a piece go, and empty pieces are dropped.
std::vector<std::string> splitPasswords(std::string_view text) {
    std::vector<std::string> passwords;
    for (const std::string& piece : zelt::text::split(text, ",")) {
        std::string trimmed = zelt::text::trimSpacesAndTabs(piece);
        if (!trimmed.empty()) passwords.push_back(std::move(trimmed));
    }
    return passwords;
}

std::vector<std::string> offeredModels(const std::vector<std::string>& ids) {
    std::vector<std::string> offered;
    for (const std::string& id : ids) {
        if (!id.starts_with("gpt-")) continue;
        static constexpr std::array<std::string_view, 5> notForReading{"audio", "realtime", "tts", "transcribe",
                                                                       "image"};
        // The words count anywhere in the id, so "gpt-x-audio" is left out while "gpt-x" stays.
        // Those kept remain in the order they were listed.
        const bool special = std::any_of(notForReading.begin(), notForReading.end(),
                                         [&](std::string_view word) { return id.find(word) != std::string::npos; });
        if (!special) offered.push_back(id);
    }
    return offered;
}

std::string keyWorksText(std::size_t listed) {
    return "Key works — " + zelt::text::counted(static_cast<std::int64_t>(listed), "model") + " available.";
}

std::vector<std::string> pickerEntries(const std::string& current, const std::vector<std::string>& offered) {
    std::vector<std::string> entries;
    // A current model that is not on offer goes first, so the picker can still show it. With "a"
    // current and "b", "c" offered the entries are a, b, c; with "b" current they are just b, c.
    if (std::find(offered.begin(), offered.end(), current) == offered.end()) entries.push_back(current);
    entries.insert(entries.end(), offered.begin(), offered.end());
    return entries;
}

std::string voiceTitle(std::string_view voice) {
    std::string title;
    bool wordStart = true;
    for (const char c : voice) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            // ASCII upper and lower case differ only in bit 0x20: clearing it turns "m" (0x6D)
            // into "M" (0x4D), setting it does the reverse. So "mARIN-two" becomes "Marin-Two". A
            // digit does not start a new word: "a1b" gives "A1b".
            title.push_back(wordStart ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20));
            wordStart = false;
        } else {
            title.push_back(c);
            wordStart = c == ' ' || c == '-' || c == '_';
        }
    }
    return title;
}

std::vector<std::pair<std::string, std::string>> effortEntries(const std::string& current) {
    std::vector<std::pair<std::string, std::string>> entries{
        {"low", "Low (fastest)"}, {"medium", "Medium"}, {"high", "High"}};
    if (std::none_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == current; })) {
        // An effort outside the three known ones is kept as the first entry, titled with its own
        // value, so that opening the form does not lose it.
        entries.insert(entries.begin(), {current, current});
    }
    return entries;
}

int steppedConcurrency(int concurrency, int delta) {
    // At either end a further step changes nothing: the sum is clamped back to the limit.
    return std::clamp(concurrency + delta, minConcurrency, maxConcurrency);
}

std::string settingsFileNote(const fs::path& settingsFile, const fs::path& home) {
    return "Stored only on this computer at " + homeRelativePath(settingsFile, home) +
           " (mode 600), not in the Medical folder.";
}

// The place chooses both texts, the note on the key and the one on the passwords. A key from the
// environment then replaces only the first, so this has to come after the switch, and the
// passwords' text still tells where they are kept.
SecretsNotes secretsNotes(zelt::SecretsPlace place, bool keyFromEnvironment, const fs::path& settingsFile,
                          const fs::path& home) {
    const std::string file = homeRelativePath(settingsFile, home) + " (mode 600).";
    SecretsNotes notes;
    switch (place) {
    case zelt::SecretsPlace::keyring:
        notes = {std::string(texts::keyringNote), std::string(texts::passwordsTip)};
        break;
    case zelt::SecretsPlace::fileNoKeyring:
        notes = {"No system keyring answers, so the key and saved PDF passwords are kept in " + file,
                 settingsFileNote(settingsFile, home)};
        break;
    case zelt::SecretsPlace::fileKeyringRefused:
        notes = {"The system keyring did not store them, so the key and saved PDF passwords are kept in " + file,
                 settingsFileNote(settingsFile, home)};
        break;
    case zelt::SecretsPlace::undecided:
        notes = {std::string(texts::notSavedNote), std::string(texts::passwordsNotSavedTip)};
        break;
    }
    // The key in use is in no store at all: that is what the note says about it.
    if (keyFromEnvironment) notes.note = texts::environmentKeyNote;
    return notes;
}

}  // namespace zeltara::settings
