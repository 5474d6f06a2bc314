#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/RecordFile.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace zeltara {

class AppModel;

// The "Details" tab: the user's title, date and notes overrides, saved into the record file,
// and the file and processing details. Reads the record file when it is built; a fresh view
// is built each time the tab is chosen. A record that is gone or does not read is named above
// the fields, with why, and in the log; the fields then cannot be edited or saved. Its texts
// wrap within the width it is given, so it never scrolls sideways. Main thread only.
class DocumentEditView final : public QWidget {
public:
    DocumentEditView(AppModel& model, DocRow row, QWidget* parent = nullptr);

    // Saves the edits, only while the Documents screen is the one shown and the record read
    // when the view was built. A date that is not YYYY, YYYY-MM or YYYY-MM-DD of a real day is
    // refused with a message and nothing is saved. Returns whether the edits went to the model.
    bool save();

    // The same document's row after a reload (a rename, an edit): the placeholders and the file
    // rows show its new values; what the user typed stays.
    void showRow(DocRow row);
    const DocRow& row() const { return row_; }
    // Whether the record did not read when the view was built and reads now.
    bool recordReadsAgain() const;

    QScrollArea* scrollArea() const { return scroll_; }

private:
    QWidget* editsSection();
    QWidget* fileSection();
    QWidget* section(const QString& heading, QLayout* body);

    AppModel& model_;
    DocRow row_;
    std::optional<zelt::RecordFile> info_;
    // Why the record could not be read, as the note above the fields says it; none when it read.
    std::optional<std::string> recordProblem_;
    QLineEdit* title_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLabel* dateProblem_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<QLabel*> fileValues_;
};

}  // namespace zeltara
