/*
 * Decides from a plain FlowState which step comes next, what the footer offers and which texts a
 * step carries. show prepares the state, go moves it and clickNewFolder may set the choice; the
 * other rules only read it. The key note is built from a KeyPlace, taken first from the settings
 * as read and later from the outcome of a save. stageHealthExport stands apart, as it creates and
 * replaces files.
 */
#include "Zeltara/Welcome/WelcomeFlow.hpp"

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "Zeltara/Shared/HomePath.hpp"
#include "Zeltara/Welcome/WelcomeTexts.hpp"

namespace zeltara::welcome {
namespace fs = std::filesystem;

std::optional<Step> stepFromRaw(int raw) {
    if (raw < 0 || raw >= stepCount) return std::nullopt;
    return static_cast<Step>(raw);
}

fs::path defaultNewFolder(const fs::path& home) { return home / "Documents" / "Medical Records"; }

void show(FlowState& state, int startStep, const fs::path& home, const std::optional<std::string>& storedKey) {
    state.step = stepFromRaw(startStep).value_or(Step::welcome);
    // The later steps rely on root giving a folder, and only the folder step lets the user pick
    // one. A start at step 3 without a choice would otherwise reach the end with nothing to open.
    if (state.step >= Step::key && !state.choice) state.choice = Choice::newFolder(defaultNewFolder(home));
    state.apiKey = storedKey.value_or("");
}

void go(FlowState& state, int delta) {
    state.error.reset();
    int target = static_cast<int>(state.step) + delta;
    // Adding the same delta again keeps the direction of travel: with the sample, +1 from the key
    // step goes 2, 3, then 4, and -1 from the ready step goes 4, 3, then 2.
    if (state.isSample() && target == static_cast<int>(Step::sources)) target += delta;
    // Moves past either end stay put: -1 on the first step gives 0, and +1 on the last gives 4.
    state.step = static_cast<Step>(std::clamp(target, 0, stepCount - 1));
}

std::optional<fs::path> root(const FlowState& state, const fs::path& sampleCopy) {
    if (!state.choice) return std::nullopt;
    // The sample choice carries an empty url, so its folder has to come from the caller.
    return state.isSample() ? sampleCopy : state.choice->url;
}

bool clickNewFolder(FlowState& state, const fs::path& home) {
    // Only the kind is compared, so a place the user named is not reset to the default. After a
    // switch to another card the first click starts from the default again.
    if (state.choice && state.choice->kind == Choice::Kind::newFolder) return true;
    state.choice = Choice::newFolder(defaultNewFolder(home));
    return false;
}

// At most one card gets a text, the one whose kind is chosen; with the sample chosen both folder
// cards keep their own.
std::optional<std::string> chosenText(const FlowState& state, bool existing, const fs::path& home) {
    if (!state.choice) return std::nullopt;
    const std::string folder = homeRelativePath(state.choice->url, home);
    if (existing && state.choice->kind == Choice::Kind::existing) return "Chosen: " + folder;
    if (!existing && state.choice->kind == Choice::Kind::newFolder) {
        return "New folder: " + folder + "  ·  Click again to choose another place.";
    }
    return std::nullopt;
}

NextAction nextAction(const FlowState& state) {
    switch (state.step) {
        case Step::ready: return NextAction::finish;
        case Step::key:
            return NextAction::saveKeyOrAdvance;
        case Step::folder: return state.isSample() ? NextAction::prepareSampleThenAdvance : NextAction::advance;
        case Step::welcome:
        case Step::sources: break;
    }
    return NextAction::advance;
}

Footer footer(const FlowState& state) {
    Footer result;
    result.back = state.step != Step::welcome;
    // A stored key is filled into the field by show, so Skip is offered only while the field is
    // blank.
    result.skip = state.step == Step::key && !zelt::text::nilIfBlank(state.apiKey);
    result.primary = state.step == Step::welcome ? "Get Started" : state.step == Step::ready ? "Open Zelt" : "Continue";
    result.primaryEnabled = !(state.step == Step::folder && !state.choice);
    result.dotsLabel = "Step " + zelt::numbers::integer(static_cast<int>(state.step) + 1) + " of " +
                       zelt::numbers::integer(stepCount);
    return result;
}

std::optional<std::string> keyToStore(const FlowState& state, const std::optional<std::string>& storedKey) {
    auto key = zelt::text::nilIfBlank(state.apiKey);
    // A blank field means nothing to store, so emptying it does not erase the stored key. The
    // comparison also makes a second Continue after a save move on.
    if (!key || (storedKey && *storedKey == *key)) return std::nullopt;
    return key;
}

std::string keyWorksText(std::size_t models) {
    return "The key works (" + zelt::text::counted(static_cast<std::int64_t>(models), "model") + " available).";
}

KeyPlace keyPlaceRead(const zelt::Settings& loaded) {
    KeyPlace where;
    where.place = loaded.secretsPlace;
    where.fromEnvironment = loaded.keyFromEnvironment;
    where.keyStored = loaded.openaiAPIKey.has_value() && !loaded.keyFromEnvironment;
    where.settingsFile = loaded.settingsFile;
    return where;
}

KeyPlace keyPlaceSaved(zelt::SecretsPlace saved, const fs::path& settingsFile) {
    // The values are given by position and must follow the order of the fields: place,
    // fromEnvironment, keyStored, justSaved, settingsFile.
    return {saved, false, true, true, settingsFile};
}

std::string keyPlaceText(const KeyPlace& where, const fs::path& home) {
    const std::string file = homeRelativePath(where.settingsFile, home) + " (mode 600)";
    const std::string verb = where.justSaved ? "was saved in " : "is kept in ";
    std::string place;
    if (where.fromEnvironment && !where.justSaved) {
        place = "The key comes from the environment variable OPENAI_API_KEY and is not saved.";
    } else {
        switch (where.place) {
        case zelt::SecretsPlace::keyring:
            // Saved PDF passwords alone put nothing of the key there.
            if (where.keyStored) place = "The key " + verb + "the system keyring.";
            break;
        case zelt::SecretsPlace::fileNoKeyring:
            place = "No system keyring answers, so the key " + verb + file + ".";
            break;
        case zelt::SecretsPlace::fileKeyringRefused:
            place = "The system keyring did not store the key, so it " + verb + file + ".";
            break;
        case zelt::SecretsPlace::undecided:
            break;
        }
        // Before a save into a keyring that may still refuse it, no place is named.
        if (place.empty()) place = "Continue saves the key and then says where it is kept.";
    }
    return place + " " + std::string(texts::keyRequests);
}

std::string readyTitle(const FlowState& state) {
    return state.isSample() ? "The sample library is ready" : "You’re set";
}

std::string readyText(const FlowState& state, const std::optional<fs::path>& root, const std::string& patient) {
    if (state.isSample()) {
        return "Everything you see belongs to a fictional patient, " + patient +
               ". Try Labs & Vitals, the Timeline, Imaging and Ask. When you’re ready for your own records, "
               "choose your folder in Settings → Library.";
    }
    // A path that ends in a slash has an empty last component, as has the root directory; the
    // sentence then says "your folder".
    const std::string name = root && !root->filename().empty() ? root->filename().string() : "your folder";
    return "Zelt will look through " + name +
           " now. New files wait in Inbox & Processing until you press Process, so you always decide what is "
           "sent to be read.";
}

std::string stagedHealthText() {
    return "Copied to “Apple Health/export.zip”. It waits in Inbox & Processing; importing it sends nothing anywhere.";
}

void stageHealthExport(const fs::path& chosen, const fs::path& root) {
    const fs::path folder = root / "Apple Health";
    fs::create_directories(folder);
    const fs::path target = folder / "export.zip";
    std::error_code same;
    // With an error code the check answers false for a target that is not there yet instead of
    // throwing. The comparison of the standardized paths still catches the same file when the disk
    // could not be asked.
    if (fs::equivalent(chosen, target, same) ||
        zelt::LibraryPaths::standardized(chosen) == zelt::LibraryPaths::standardized(target)) {
        return;
    }
    // A hidden name of its own beside the target, so neither the scan nor a second copy takes it.
    std::random_device random;
    // The mask keeps the number between 0 and 16777215. Should a leftover carry the same number,
    // the copy overwrites it.
    const fs::path partial = folder / (".export.zip.copying-" + zelt::numbers::integer(static_cast<std::int64_t>(random() & 0xffffff)));
    try {
        fs::copy_file(chosen, partial, fs::copy_options::overwrite_existing);
        // Both names lie in the same folder, so the rename stays on one file system and does not
        // turn into a second copy.
        fs::rename(partial, target);
    } catch (...) {
        // A failure to clean up is dropped, so that the caller gets the error that stopped the
        // copy.
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}

}  // namespace zeltara::welcome
