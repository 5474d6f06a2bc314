#pragma once

// A model on a small Medical folder, and the waits the backup tests share.

#include <filesystem>
#include <string>

#include "ZeltCore/util/Clock.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {

// A model on a Medical folder of three small files, opened and settled.
struct BackupHarness : Harness {
    // `clock`, when given, is the application's clock from the start.
    explicit BackupHarness(zelt::Clock clock = {});
    BackupController& controller() const { return model->backup(); }
    // Where backups are written: beside the Medical folder, never inside it.
    std::filesystem::path outside(const std::string& name) const { return dir / name; }
    // Until the operation under way has ended.
    void waitIdle() const;
    // Backs the library up (with the password when given) and waits for it; the file's path.
    std::filesystem::path backUp(const std::string& name, std::optional<std::string> password = std::nullopt);
    // Opens the file and waits.
    void open(const std::filesystem::path& file, std::optional<std::string> password = std::nullopt);
};

}  // namespace zeltara::test
