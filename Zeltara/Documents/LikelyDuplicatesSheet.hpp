#pragma once

#include <QDialog>

#include <set>
#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QWidget;

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

class AppModel;


// The sheet that lists groups of documents that look like the same document. A group is merged
// by handing it to the merge sheet (through the model's document sheet) or dismissed for as
// long as the sheet is open; nothing is saved. The groups load once per presentation in the
// background; the rows follow the model's documents. Main thread only.
class LikelyDuplicatesSheet final : public QDialog {
    Q_OBJECT
public:
    explicit LikelyDuplicatesSheet(AppModel& model, QWidget* parent = nullptr);

    const std::vector<std::vector<std::string>>& groups() const { return groups_; }

private:
    void showGroups();
    QWidget* card(const std::vector<std::string>& group);
    QWidget* documentRow(const DocRow& row, QWidget* parent);

    AppModel& model_;
    std::vector<std::vector<std::string>> groups_;
    std::set<std::string> skipped_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace zeltara
