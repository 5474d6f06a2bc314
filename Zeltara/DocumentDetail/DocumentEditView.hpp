#pragma once

#include <QWidget>

#include <optional>

#include "ZeltCore/store/RecordFile.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zeltara {

class AppModel;

// The "Details" tab: the user's title, date and notes overrides, saved into the record file,
// and the file and processing details. Reads the record file when it is built; a fresh view
// is built each time the tab is chosen. Main thread only.
class DocumentEditView final : public QWidget {
public:
    DocumentEditView(AppModel& model, DocRow row, QWidget* parent = nullptr);

    // Saves the edits, only while the Documents screen is the one shown. A date that is not
    // YYYY, YYYY-MM or YYYY-MM-DD of a real day is refused with a message and nothing is saved.
    // Returns whether the edits went to the model.
    bool save();

private:
    QWidget* editsSection();
    QWidget* fileSection();

    AppModel& model_;
    DocRow row_;
    std::optional<zelt::RecordFile> info_;
    QLineEdit* title_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLabel* dateProblem_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace zeltara
