#pragma once

// The backup window on a model of a small Medical folder, with panels the test answers.

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Backup/BackupView.hpp"
#include "tests/backup/BackupFixture.hpp"

namespace zeltara::test {

// The panels answer what the test sets, and remember what they were asked.
struct FakePanels {
    std::optional<std::filesystem::path> saveAt;
    std::vector<std::filesystem::path> backups;  // answered in order
    std::optional<std::filesystem::path> folder;
    std::string proposed;
    std::vector<std::filesystem::path> revealed;

    backup::BackupPanels panels() {
        return {[this](const std::string& name) {
                    proposed = name;
                    return saveAt;
                },
                [this]() -> std::optional<std::filesystem::path> {
                    if (backups.empty()) return std::nullopt;
                    std::filesystem::path next = backups.front();
                    backups.erase(backups.begin());
                    return next;
                },
                [this] { return folder; },
                [this](const std::filesystem::path& file, std::function<void()>) { revealed.push_back(file); }};
    }
};

struct ViewHarness : BackupHarness {
    using BackupHarness::BackupHarness;
    FakePanels fake;
    QWidget window;
    std::unique_ptr<backup::BackupView> view;

    backup::BackupView& present(const std::string& tab) {
        view = std::make_unique<backup::BackupView>(*model, tab, &window, fake.panels());
        return *view;
    }
};

}  // namespace zeltara::test
