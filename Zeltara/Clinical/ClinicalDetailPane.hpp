#pragma once

// The right-hand pane of the conditions, medications and procedures tabs: the selected item's
// name, chips, note, wordings, actions, a medication's dose history and every mention with the
// page it comes from. It shows what the screen hands it; the mention list is painted and draws
// only the rows in view. Main thread only.

#include <QWidget>

#include <optional>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"
#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"
#include "Zeltara/Clinical/MentionRow.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zeltara {
class AppModel;
class EmptyStateView;
}  // namespace zeltara

namespace zeltara::clinical {

class LinkRowList;

class ClinicalDetailPane final : public QWidget {
    Q_OBJECT
public:
    explicit ClinicalDetailPane(AppModel& model, QWidget* parent = nullptr);

    // The item to show (none: the placeholder), on its tab; `medication` is the merged
    // medication of a medications-tab item, for its dose history.
    void showItem(const ClinicalItem* item, ClinicalTab tab, const zelt::Clinical::Medication* medication);
    void setMentions(std::vector<MentionRow> mentions);

    // Tests and pictures read the parts through these.
    bool showsPlaceholder() const;
    QWidget* content() const { return content_; }
    QLabel* mentionsHeading() const { return heading_; }
    LinkRowList* mentionList() const { return mentionList_; }
    LinkRowList* doseList() const { return doseList_; }
    QPushButton* askButton() const { return ask_; }
    QPushButton* searchButton() const { return search_; }
    QStringList chipTexts() const;

private:
    void rebuildHeader(const ClinicalItem& item, ClinicalTab tab, const zelt::Clinical::Medication* medication);
    QWidget* doseHistory(const zelt::Clinical::Medication& medication);

    AppModel& model_;
    QStackedWidget* stack_;
    EmptyStateView* empty_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* header_;
    QLabel* heading_;
    LinkRowList* mentionList_;
    LinkRowList* doseList_ = nullptr;
    QPushButton* ask_ = nullptr;
    QPushButton* search_ = nullptr;
    std::vector<MentionRow> mentions_;
    std::optional<std::string> itemName_;
};

}  // namespace zeltara::clinical
