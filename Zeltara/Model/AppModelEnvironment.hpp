#pragma once

// What the application model takes from its surroundings. Only main, the tests and the model's
// own sources include this (it brings the pipeline's header); screens include AppModel.hpp.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "Zeltara/Model/AppModelTimings.hpp"

namespace zelt {
class LibraryPaths;
}

namespace zeltara {

class Conversation;
class HealthImports;
class StandardDefaults;
class WindowHost;

// Everything the model takes from its surroundings; tests replace the parts they drive.
struct AppModelEnvironment {
    // The standard user defaults (launch arguments on top of the stored values). Required.
    StandardDefaults* defaults = nullptr;
    // Reading and storing the settings (the file and the keyring). Called on the main thread
    // and, by the settings window and the welcome flow, on the thread pool: thread-safe.
    std::function<zelt::Settings()> loadSettings;
    // The settings file alone, without waiting for the keyring: what the model starts with
    // until `loadSettings` has answered. None: `loadSettings` when the caller gave one.
    std::function<zelt::Settings()> loadSettingsFile;
    // The settings as they are, moving no secret and writing nothing (Settings::loadReadOnly):
    // what the screens show while a save may run. None: `loadSettings` when the caller gave one.
    std::function<zelt::Settings()> readSettings;
    // Answers where the secrets went (the keyring may refuse them: then the file has them).
    std::function<zelt::SecretsPlace(const zelt::Settings&)> saveSettings;
    std::function<zelt::LibraryPaths()> locate;
    std::function<bool()> needsSetup;
    std::function<void(const std::filesystem::path&)> saveRoot;
    std::function<std::optional<std::filesystem::path>()> bundledSample;
    std::function<std::filesystem::path()> supportDir;
    // The log file; none: "zelt.log" in `supportDir`.
    std::function<std::filesystem::path()> logFile;
    zelt::Pipeline::Environment pipeline;
    std::shared_ptr<HealthImports> health;  // none: the core's Apple Health importer
    WindowHost* windows = nullptr;          // none: nothing is pictured
    // The Ask screen's conversation; none: a NullConversation.
    std::shared_ptr<Conversation> conversation;
    // The application clock's source; none: the machine's clock. The "now" launch argument
    // pins it whatever is given here.
    zelt::Clock clock;
    // Asks the application to terminate, and ends the process at once.
    std::function<void()> terminate;
    std::function<void(int status)> exitProcess;
    // Starts a detached child; false when it could not be started.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> startDetached;
    std::function<std::string()> executablePath;
    std::function<bool()> hasFullDiskAccess;
    AppModelTimings timings;
};

}  // namespace zeltara
