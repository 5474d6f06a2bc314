#pragma once

// The main window on a library whose database Zelt cannot open, or which is damaged while it
// runs, driven as the user drives it: the error page's action, its confirmation, and a backup
// from the window.

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::visitsummary {
class VisitSummarySheet;
}

namespace zeltara::test {

// What the damaged libraries' database is overwritten with: bytes that are no database.
extern const std::string damagedBytes;

// A library Zelt indexed, with the user's own title on one of its documents; then its database
// is overwritten with `damagedBytes`.
void damagedLibrary(Harness& harness);

// A library of two documents Zelt indexed ("report.txt" and "letter.txt").
void indexedLibrary(Harness& harness);

// The files of the data folder whose names begin with "health".
std::vector<std::string> databaseFiles(const Harness& harness);

struct DamagedWindow {
    Harness harness;
    AppModel* model = nullptr;
    std::unique_ptr<MainWindow> window;

    // `opens`: the library opens (and is damaged only later), rather than failing to, with
    // `documents` documents, or with some where none is said.
    explicit DamagedWindow(const std::function<void(Harness&)>& library = damagedLibrary, bool opens = false,
                           Arguments arguments = {}, std::optional<std::size_t> documents = 2);

    QPushButton& action() const;
    QLabel& failure() const;
    // Whether the library is open, without an error, with `documents` documents (with some,
    // where none is said), and settled: no open, scan or reload under way.
    bool openAndSettled(std::optional<std::size_t> documents) const;
    // Until the library is open again on a database that lists both documents, and settled.
    bool reopened() const { return openAndSettled(2); }
    QMessageBox* confirmation() const;
    // Presses the action with Return, where the window's focus is, and confirms.
    void rebuild() const;
    // Doctor Visit Summary (Ctrl+Shift+D) from the window: the sheet once it is presented; none
    // where it is not.
    visitsummary::VisitSummarySheet* openSummary() const;
};

// The Done of a sheet with nothing to do: every other button it shows is disabled (a failure is
// added for each that is not). None where it has no Done.
QPushButton* doneAlone(const QDialog& sheet);

// The window's rebuild (DamagedWindow::rebuild) of a damaged database that had the file of
// `suffix` ("-journal", "-wal") beside it: waits until the library is open again with
// `documents` documents, then the damaged database must be kept as "health.damaged-….sqlite"
// with that file beside it under its name, each as `before` held it (fileDigest by suffix), and
// the new "health.sqlite" made. The name the damaged database is kept under; empty, with a
// failure added, where it is not so.
std::string rebuiltKeeping(const DamagedWindow& d, std::size_t documents, const std::string& suffix,
                           const std::map<std::string, std::string>& before);

// Settings → "Back Up Now…" → "Choose Location & Back Up…" without a password → `backup`, then
// waits for the result and what the backup lacks, which the pane then shows and which must be
// the damaged database's words. The pane; none (and a failure added) where a step fails.
backup::BackupPane* backedUpFromTheWindow(DamagedWindow& d, const std::filesystem::path& backup);

}  // namespace zeltara::test
