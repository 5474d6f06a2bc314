#pragma once

// The backup window on a model of a small Medical folder, with panels the test answers.

#include <QRect>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Backup/BackupView.hpp"
#include "tests/backup/BackupFixture.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/support/WaitUntil.hpp"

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

// Waits until `view` draws `text` whole (in lines, or in runs of one font), from the run that
// begins with its first three words on, every run inside `area` (one of its widgets); false when it never does, with
// what it drew of it in `drawn` and `inside` false where that went past the area's edge.
inline bool drawnWhole(QWidget& view, const QWidget& area, const QString& text, QString& drawn, bool& inside) {
    const auto unspaced = [](QString words) {
        words.removeIf([](QChar c) { return c.isSpace(); });
        return words;
    };
    const QString wanted = unspaced(text);
    const QString first = text.section(QLatin1Char(' '), 0, 2);
    const QRect box(area.mapTo(&view, QPoint(0, 0)), area.size());
    return waitUntil([&] {
        zelt::test::DrawnTexts texts(view.size());
        view.render(&texts);
        drawn.clear();
        inside = true;
        for (const zelt::test::DrawnText& run : texts.texts()) {
            if (drawn.isEmpty() && !run.text.startsWith(first)) continue;
            if (drawn.size() >= wanted.size()) break;
            drawn += unspaced(run.text);
            inside = inside && run.box.left() >= box.left() - 0.5 && run.box.right() <= box.right() + 1.5;
        }
        return inside && drawn == wanted;
    });
}

}  // namespace zeltara::test
