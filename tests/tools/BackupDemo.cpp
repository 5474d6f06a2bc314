// Backs up a Medical folder through the backup window with a password, closes the window,
// reopens it and opens the backup, reopens it again to verify the checksums, then removes one
// document's file and merges the backup back into the library. Prints every status line and
// result and writes a picture of the window after each step. Exits 1 when a step fails.
//   zelt_backup_demo [MEDICAL_FOLDER OUTPUT_FOLDER]
// Without arguments it works on a small Medical folder of its own in a temporary folder.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/BackupView.hpp"
#include "Zeltara/Backup/RestorePane.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Views/Look.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zeltara;

constexpr const char* password = "demo password 2026";

struct Demo {
    AppModel& model;
    fs::path out;
    fs::path backupFile;
    std::unique_ptr<backup::BackupView> view;
    int step = 0;
    bool failed = false;

    backup::BackupView& present(const std::string& tab) {
        view.reset();
        std::cout << "\n== The backup window, " << tab << " tab\n";
        backup::BackupPanels panels;
        panels.saveLocation = [this](const std::string& proposed) {
            backupFile = out / proposed;
            std::cout << "Save panel: " << backupFile.string() << "\n";
            return std::optional<fs::path>(backupFile);
        };
        panels.chooseBackup = [this] { return std::optional<fs::path>(backupFile); };
        panels.chooseFolder = [] { return std::optional<fs::path>(); };
        panels.reveal = [](const fs::path& file, std::function<void()>) {
            std::cout << "Show in file manager: " << file.string() << "\n";
        };
        view = std::make_unique<backup::BackupView>(model, tab, nullptr, std::move(panels));
        view->show();
        return *view;
    }

    bool settle() {
        const bool idle = zelt::test::waitUntil([this] { return !model.backup().busy(); }, std::chrono::minutes(30));
        QApplication::processEvents();
        if (const auto& error = model.backup().error()) {
            std::cout << "Error: " << *error << "\n";
            failed = true;
        }
        return idle && !failed;
    }

    void picture(const std::string& name) {
        const fs::path file = out / (std::to_string(++step) + "-" + name + ".png");
        view->adjustSize();
        view->grab().save(QString::fromStdString(file.string()));
        std::cout << "Picture: " << file.string() << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    look::apply(app, Appearance::light);

    std::unique_ptr<zelt::test::TempDir> scratch;
    fs::path root, out;
    if (argc >= 3) {
        root = argv[1];
        out = argv[2];
    } else {
        scratch = std::make_unique<zelt::test::TempDir>();
        root = scratch->path() / "Medical";
        out = scratch->path() / "out";
        zelt::test::put(root / "Labs/2024-03-05 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        zelt::test::put(root / "Letters/2023-11-20 Cardiology.txt", "Cardiology letter\nBlood pressure 128/82\n");
    }
    fs::create_directories(out);

    InMemoryUserDefaults stored;
    StandardDefaults defaults(LaunchArguments(std::map<std::string, std::string>{}), stored);
    AppModelEnvironment environment;
    environment.defaults = &defaults;
    environment.loadSettings = [] { return zelt::Settings{}; };
    environment.locate = [root] { return zelt::LibraryPaths(root); };
    environment.needsSetup = [] { return false; };
    environment.saveRoot = [](const fs::path&) {};
    AppModel model(std::move(environment));
    if (!zelt::test::waitUntil([&] { return !model.isOpening() && model.library() && model.revision() > 0; },
                               std::chrono::minutes(5))) {
        std::cout << "The library did not open: " << model.loadError().value_or("") << "\n";
        return 1;
    }
    model.backup().status.onChange(&model, [&] {
        if (model.backup().status()) std::cout << "  " << *model.backup().status() << "\n";
    });
    Demo demo{model, out};

    // 1. Back up with a password.
    backup::BackupPane& backupPane = demo.present("backup").backupPane();
    backupPane.password().setText(QString::fromUtf8(password));
    backupPane.confirm().setText(QString::fromUtf8(password));
    backupPane.backUpButton().click();
    if (!demo.settle()) return 1;
    std::cout << model.backup().lastResult().value_or("(no result)") << "\n";
    demo.picture("backed-up");

    // 2. Reopen the window, choose the backup, type its password and open it.
    backup::RestorePane* restore = &demo.present("restore").restorePane();
    restore->chooseButton().click();
    zelt::test::waitUntil([&] { return restore->needsPassword(); });
    restore->password().setText(QString::fromUtf8(password));
    restore->openButton().click();
    if (!demo.settle()) return 1;
    std::cout << "Opened " << model.backup().restoreFile()->filename().string() << ": "
              << model.backup().restoreManifest()->files.size() << " files\n";
    demo.picture("opened");

    // 3. Reopen it once more: the opened backup is still there and still asks its password.
    restore = &demo.present("restore").restorePane();
    std::cout << "Needs its password after reopening: " << (restore->needsPassword() ? "yes" : "no") << "\n";
    restore->password().setText(QString::fromUtf8(password));
    restore->verifyButton().click();
    if (!demo.settle()) return 1;
    std::cout << model.backup().restoreReport().value_or("(no report)") << "\n";
    demo.picture("verified");

    // 4. Lose one document's file, then add what is missing back from the backup.
    std::string lost;
    for (const DocRow& row : model.documents()) {
        if (fs::is_regular_file(root / row.path)) {
            lost = row.path;
            break;
        }
    }
    if (!lost.empty()) {
        fs::remove(root / lost);
        std::cout << "Removed " << lost << "\n";
    }
    restore->mergeChoice().setChecked(true);
    restore->restoreButton().click();
    if (!demo.settle()) return 1;
    std::cout << model.backup().restoreReport().value_or("(no report)") << "\n";
    demo.picture("merged");
    if (!lost.empty() && !fs::exists(root / lost)) {
        std::cout << "The removed file did not come back.\n";
        return 1;
    }
    std::cout << (lost.empty() ? "" : "Back again: " + lost + "\n");
    demo.view.reset();
    return 0;
}
