#pragma once

#include <QWidget>

#include <vector>

#include "Zeltara/Model/DocRow.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

class TagEditor;

// What the Documents screen shows for two or more selected documents: their number, their
// tags, four actions on all of them and the list of them. Main thread only.
class BulkActionsPane final : public QWidget {
    Q_OBJECT
public:
    explicit BulkActionsPane(AppModel& model, QWidget* parent = nullptr);

    // The selected documents, newest first.
    void setDocuments(std::vector<DocRow> docs);

    QPushButton* processButton() const { return process_; }
    QPushButton* ignoreButton() const { return ignore_; }

private:
    void refreshButtons();
    std::vector<std::string> ids() const;

    AppModel& model_;
    std::vector<DocRow> docs_;
    QLabel* title_ = nullptr;
    TagEditor* tags_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* merge_ = nullptr;
    QPushButton* ignore_ = nullptr;
    QPushButton* trash_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
};

}  // namespace zeltara::documents
