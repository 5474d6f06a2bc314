/*
 * Checks the conversions between stored settings and the text shown for editing them. formFrom
 * turns settings into a form, the test edits its fields, and applied lays the form over the loaded
 * settings, so values without a field survive a save. The other tests cover password splitting,
 * model filtering, picker entries, the concurrency limits and the last backup line.
 */
#include <gtest/gtest.h>


#include "Zeltara/Settings/SettingsForm.hpp"
#include "Zeltara/Settings/SettingsWindow.hpp"

namespace zeltara::settings {
namespace {

TEST(SettingsForm, BlankFieldsStoreTheDefaultsAndTheKeyTrimmed) {
    zelt::Settings loaded;
    // Differs from the default, so the test can tell that a blank field falls back to the default
    // and not to the loaded value.
    loaded.ocrModel = "gpt-old";
    loaded.keychainBlocked = true;
    Form form = formFrom(loaded);
    form.apiKey = " \tsk-typed\n";
    form.ocrModel = "  ";
    form.extractionModel = "";
    form.chatModel = "\n";
    form.realtimeVoice = " verse";  // pickers' values are stored as they are
    const zelt::Settings saved = applied(form, loaded);
    EXPECT_EQ(saved.openaiAPIKey, "sk-typed");
    EXPECT_EQ(saved.ocrModel, zelt::Settings::defaultModel);
    EXPECT_EQ(saved.extractionModel, zelt::Settings::defaultModel);
    EXPECT_EQ(saved.chatModel, zelt::Settings::defaultChatModel);
    EXPECT_EQ(saved.realtimeVoice, " verse");
    EXPECT_TRUE(saved.keychainBlocked) << "what the form does not show stays as loaded";

    // The extraction field is still blank from above, so it now takes "gpt-x"; a key of spaces
    // alone becomes no key.
    form.apiKey = "   ";
    form.ocrModel = "gpt-x";
    EXPECT_FALSE(applied(form, loaded).openaiAPIKey);
    EXPECT_EQ(applied(form, loaded).extractionModel, "gpt-x") << "a blank extraction model follows the OCR model";
}

TEST(SettingsForm, PasswordsSplitAtCommasAndJoinWithCommaAndSpace) {
    const std::pair<std::string, std::vector<std::string>> cases[]{
        {"", {}},
        {" , ,\t,", {}},
        {"a, b ,\tc\t", {"a", "b", "c"}},
        {"b,a,b", {"b", "a", "b"}},
        {"x\n, y", {"x\n", "y"}},
    };
    // Spaces and tabs around an entry are trimmed but a newline stays, unlike in the API key.
    // Order and repeats are kept, and blank entries are dropped.
    for (const auto& [text, passwords] : cases) EXPECT_EQ(splitPasswords(text), passwords) << text;
    zelt::Settings settings;
    settings.pdfPasswords = {"one", "two"};
    EXPECT_EQ(formFrom(settings).passwords, "one, two");
}

TEST(SettingsForm, OnlyReadingModelsAreOfferedButEveryListedIdIsCounted) {
    const std::vector<std::string> listed{"gpt-4o",       "gpt-4o-audio-preview", "GPT-5",     "gpt-realtime",
                                          "gpt-image-1",  "gpt-4o-mini-tts",      "o3",        "gpt-4o-transcribe",
                                          "gpt-6.2-astra", "dall-e-3"};
    // "GPT-5" in capitals is left out along with the audio, image and speech ids. The count below
    // is of all ten listed ids, not these two.
    EXPECT_EQ(offeredModels(listed), (std::vector<std::string>{"gpt-4o", "gpt-6.2-astra"}));
    EXPECT_EQ(keyWorksText(listed.size()), "Key works — 10 models available.");
}

TEST(SettingsForm, PickersOfferAStoredValueTheyLackFirst) {
    EXPECT_EQ(pickerEntries("gpt-realtime", zelt::Settings::realtimeModels), zelt::Settings::realtimeModels);
    const auto entries = pickerEntries("custom-voice", zelt::Settings::realtimeVoices);
    EXPECT_EQ(entries.front(), "custom-voice");
    EXPECT_EQ(entries.size(), zelt::Settings::realtimeVoices.size() + 1);
    EXPECT_EQ(voiceTitle("verse"), "Verse");
    // Each word starts with a capital, also after a hyphen, and the remaining letters become lower
    // case.
    EXPECT_EQ(voiceTitle("mARIN two-tone"), "Marin Two-Tone");
    EXPECT_EQ(effortEntries("low").front(), (std::pair<std::string, std::string>{"low", "Low (fastest)"}));
    EXPECT_EQ(effortEntries("extreme").front().first, "extreme");
    // Steps stop at the ends of the range 1 to 8 instead of wrapping.
    EXPECT_EQ(steppedConcurrency(1, -1), 1);
    EXPECT_EQ(steppedConcurrency(8, +1), 8);
    EXPECT_EQ(steppedConcurrency(4, +1), 5);
}

// The backup window's form of the date, whatever the user's locale; the tests' zone is
// Central European (UTC+1 in November).
TEST(SettingsForm, LastBackupLine) {
    EXPECT_EQ(lastBackupText(std::nullopt), QStringLiteral("Never"));
    const zelt::Instant at = zelt::Instant(std::chrono::sys_days(std::chrono::year(2026) / 11 / 20));
    // Sizes use decimal units: 1,536,000,000 bytes are 1.536 GB, shown as 1.5. Midnight UTC reads
    // 01:00 in the tests' zone.
    EXPECT_EQ(lastBackupText(BackupRecord{at, "b.zeltbackup", 1536000000, 3, true}),
              QStringLiteral("20 Nov 2026 at 01:00 · 1.5 GB · encrypted"));
    // The 59 extra seconds are cut off, not rounded up to 01:01.
    EXPECT_EQ(lastBackupText(BackupRecord{at + std::chrono::seconds(59), "b.zeltbackup", 2048, 3, false}),
              QStringLiteral("20 Nov 2026 at 01:00 · 2.0 kB"));
}

}  // namespace
}  // namespace zeltara::settings
