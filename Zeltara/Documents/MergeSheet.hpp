#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace zeltara {

class AppModel;

// The sheet that merges documents as versions of one: it proposes a main version, lets the
// user choose another, optionally moves the other versions' files to the Trash, and hands the
// merge to the model. It shows no failure itself; the model reports one in the alert. The rows
// follow the model's documents while the sheet is open. Main thread only.
class MergeSheet final : public QDialog {
    Q_OBJECT
public:
    MergeSheet(AppModel& model, std::vector<std::string> ids, QWidget* parent = nullptr);

    const std::string& primary() const { return primary_; }

private:
    void showChoices();
    void merge();

    AppModel& model_;
    std::vector<std::string> ids_;
    std::string primary_;
    QVBoxLayout* choices_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QCheckBox* trashOthers_ = nullptr;
    QPushButton* merge_ = nullptr;
};

}  // namespace zeltara
