#pragma once

// The sheet that previews a spreadsheet of the Medical folder as a measurement log and imports
// its readings when the user confirms.
//
// Threads: the sheet lives on the main thread. Reading the file runs on the thread pool; the
// import runs on the library's writer through the model's change path and finishes (its
// activity line, the reload) also when the sheet has closed. Import is disabled while one
// runs.

#include <QDialog>

#include <optional>
#include <string>

#include "ZeltCore/tableimport/TableImportLog.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace zeltara {
class AppModel;
class FlowLayout;
}  // namespace zeltara

namespace zeltara::tableimport {

class TableImportSheet final : public QDialog {
    Q_OBJECT
public:
    TableImportSheet(AppModel& model, DocRow doc, QWidget* parent = nullptr);

    const std::optional<zelt::TableImport::Log>& log() const { return log_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& done() const { return done_; }
    bool busy() const { return busy_; }

    void runImport();

    QPushButton& importControl() const { return *import_; }
    QTableWidget& preview() const { return *table_; }

signals:
    // The state changed (tests wait on it).
    void changed();

private:
    void read();
    void showLog();
    void render();

    AppModel& model_;
    DocRow doc_;
    std::optional<zelt::TableImport::Log> log_;
    std::optional<std::string> error_;
    std::optional<std::string> done_;
    bool busy_ = true;

    QScrollArea* scroll_ = nullptr;
    QWidget* busyRow_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* chipBox_ = nullptr;
    FlowLayout* chips_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* footnote_ = nullptr;
    QWidget* doneRow_ = nullptr;
    QLabel* doneText_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* import_ = nullptr;
};

}  // namespace zeltara::tableimport
