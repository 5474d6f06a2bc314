#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

class QTreeWidget;
class QTreeWidgetItem;

namespace zeltara {

class AppModel;
class ClampedLabel;

// The sidebar of the main window: the screens in the "Health" and "Records" sections, the
// "Tools" section with the visit summary, and the strip of the running background activity.
// Its selection follows the model's `selection` both ways. Main thread only.
class Sidebar final : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

    // The number on the Inbox & Processing row: documents waiting for processing ("new",
    // "failed", "processing") and Apple Health exports waiting to be imported.
    static std::int64_t inboxCount(const std::vector<DocRow>& documents, std::size_t waitingExports);
    // The badge text of the Inbox & Processing row; empty when nothing waits.
    QString inboxBadge() const;

private:
    void showSelection();
    void showCounts();
    void showActivity();
    void showTools();

    AppModel& model_;
    QTreeWidget* list_ = nullptr;
    QTreeWidgetItem* inbox_ = nullptr;
    QTreeWidgetItem* tool_ = nullptr;
    QWidget* strip_ = nullptr;
    ClampedLabel* activity_ = nullptr;
    bool updating_ = false;
};

}  // namespace zeltara
