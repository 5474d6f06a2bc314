#pragma once

// The welcome flow's rules without widgets: its steps and their order, the folder choice, the
// footer, what the primary button does, and the texts that depend on the state. WelcomeScreen
// shows what these compute. Main thread only (plain values).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/store/Settings.hpp"

namespace zeltara::welcome {

enum class Step { welcome = 0, folder = 1, key = 2, sources = 3, ready = 4 };
inline constexpr int stepCount = 5;

// The step of a raw value from 0 to 4; none otherwise.
std::optional<Step> stepFromRaw(int raw);

struct Choice {
    enum class Kind { existing, newFolder, sample };
    Kind kind = Kind::sample;
    std::filesystem::path url;  // for existing and newFolder

    static Choice existing(std::filesystem::path url) { return {Kind::existing, std::move(url)}; }
    static Choice newFolder(std::filesystem::path url) { return {Kind::newFolder, std::move(url)}; }
    static Choice sample() { return {Kind::sample, {}}; }
    bool operator==(const Choice& other) const {
        return kind == other.kind && (kind == Kind::sample || url == other.url);
    }
};

struct FlowState {
    Step step = Step::welcome;
    std::optional<Choice> choice;
    std::string apiKey;
    std::optional<std::string> keyMessage;
    bool keyWorks = false;
    std::optional<std::string> stagedHealth;
    std::optional<std::string> error;

    bool isSample() const { return choice && choice->kind == Choice::Kind::sample; }
    bool operator==(const FlowState&) const = default;
};

// "Documents/Medical Records" in the home folder: where a new folder goes unless the user
// names another place.
std::filesystem::path defaultNewFolder(const std::filesystem::path& home);

// What showing the flow sets: the start step (0 to 4, else the first), the default new folder
// for a start past the folder step without a choice, and the stored key.
void show(FlowState& state, int startStep, const std::filesystem::path& home,
          const std::optional<std::string>& storedKey);

// Moves by `delta` steps, passing over the sources step for the sample library; clears the error.
void go(FlowState& state, int delta);

// The folder the flow ends with: the chosen one, or the sample library's working copy.
std::optional<std::filesystem::path> root(const FlowState& state, const std::filesystem::path& sampleCopy);

// A click on "Start a new folder": the first one chooses the default location (false); once
// a new folder is chosen, a click asks for the save panel (true).
bool clickNewFolder(FlowState& state, const std::filesystem::path& home);

// The text of a folder card for the current choice, or none for the card's own text. A folder
// under `home` is written from "~".
std::optional<std::string> chosenText(const FlowState& state, bool existing, const std::filesystem::path& home);

// What the primary button does on the current step. On the key step a key to store is saved
// and the step stays, saying where it went; with nothing (more) to store it moves on.
enum class NextAction { advance, saveKeyOrAdvance, prepareSampleThenAdvance, finish };
NextAction nextAction(const FlowState& state);

struct Footer {
    bool back = false;
    bool skip = false;
    std::string primary;
    bool primaryEnabled = true;
    std::string dotsLabel;  // "Step 2 of 5"

    bool operator==(const Footer&) const = default;
};
Footer footer(const FlowState& state);

// The key to store on Continue: the trimmed key when there is one and it differs from the
// stored one; none when nothing is to be stored.
std::optional<std::string> keyToStore(const FlowState& state, const std::optional<std::string>& storedKey);

// The key step's result lines.
std::string keyWorksText(std::size_t models);

// Where the key is, as far as the key step knows: as the settings were read, then as a save
// put it.
struct KeyPlace {
    zelt::SecretsPlace place = zelt::SecretsPlace::undecided;
    // The key in use is the environment's, none being stored.
    bool fromEnvironment = false;
    // A key is stored (in the keyring or the file), or has just been saved.
    bool keyStored = false;
    // The field holds the key a save of this step has just put there.
    bool justSaved = false;
    std::filesystem::path settingsFile;

    bool operator==(const KeyPlace&) const = default;
};
KeyPlace keyPlaceRead(const zelt::Settings& loaded);
KeyPlace keyPlaceSaved(zelt::SecretsPlace saved, const std::filesystem::path& settingsFile);

// The key step's note: where the key is or went, only where that is known, and what requests
// keep. The settings file is named by its real path, "~/…" under `home`.
std::string keyPlaceText(const KeyPlace& where, const std::filesystem::path& home);

// The ready step's title and text; `patient` is the sample library's patient.
std::string readyTitle(const FlowState& state);
std::string readyText(const FlowState& state, const std::optional<std::filesystem::path>& root,
                      const std::string& patient);

// The confirmation after an Apple Health export was copied.
std::string stagedHealthText();

// Copies the chosen export to "Apple Health/export.zip" of `root` (made with its parents): into
// a temporary file beside it, renamed over the old one only when complete, so a failed copy
// leaves the old export as it was. Choosing the file already there copies nothing. Throws
// std::filesystem::filesystem_error. Any thread.
void stageHealthExport(const std::filesystem::path& chosen, const std::filesystem::path& root);

}  // namespace zeltara::welcome
