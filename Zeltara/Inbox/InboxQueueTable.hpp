#pragma once

#include <QTableWidget>

#include <set>
#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

class AppModel;
struct InboxRowAction;

// The queue of documents that need attention: file, pages, status chip, detail and the row's
// buttons. Rebuilt from the model's documents whenever they or the processing flag change; the
// selection (document ids) survives a rebuild. Main thread only.
class InboxQueueTable final : public QTableWidget {
    Q_OBJECT
public:
    explicit InboxQueueTable(AppModel& model, QWidget* parent = nullptr);

    const std::vector<DocRow>& rows() const { return rows_; }
    const std::set<std::string>& selection() const { return selection_; }

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* actionCell(const DocRow& row);
    void act(const InboxRowAction& action, const DocRow& row);
    void ignore(const std::string& id);

    AppModel& model_;
    std::vector<DocRow> rows_;
    std::set<std::string> selection_;
    bool rebuilding_ = false;
    bool rebuildPending_ = false;
};

}  // namespace zeltara
