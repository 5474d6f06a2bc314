#pragma once

// The clinical screen: tabs for conditions, medications, procedures, vaccinations and the
// medication timeline. The first three share a list on the left (search, scope, titled groups)
// and the selected item's detail on the right. Conditions and medications come from the
// model's snapshot; the procedures and the mentions of medications and procedures are read off
// the GUI thread, and a result is shown only while the item, tab and library revision it was
// read for are still the current ones. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"
#include "Zeltara/Clinical/MentionRow.hpp"

class QButtonGroup;
class QStackedWidget;

namespace zeltara {
class AppModel;
class ScreenLoadBase;
class SearchField;
class SectionedList;
}  // namespace zeltara

namespace zeltara::clinical {

class ClinicalDetailPane;
class ClinicalRowPainter;
class MedicationTimeline;
class VaccinationsView;

// What a mention load was started for.
struct MentionKey {
    std::string id;
    ClinicalTab tab = ClinicalTab::conditions;
    std::int64_t revision = 0;
    bool operator==(const MentionKey&) const = default;
};

class ClinicalScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ClinicalScreen(AppModel& model, QWidget* parent = nullptr);

    struct LoadedMentions {
        std::vector<MentionRow> rows;
    };
    struct LoadedProcedures {
        std::vector<ClinicalItem> items;
    };

    ClinicalTab tab() const { return tab_; }
    void setTab(ClinicalTab tab);
    const std::string& scope() const { return scope_; }
    void setScope(const std::string& scope);
    void setFilter(const std::string& filter);
    const std::optional<std::string>& selected() const { return selected_; }
    void select(const std::optional<std::string>& id);
    // The items of the current tab, unfiltered.
    const std::vector<ClinicalItem>& items() const { return *items_; }
    const std::vector<MentionRow>& mentions() const { return mentions_; }

    // Tests and pictures reach the parts through these.
    SectionedList* list() const { return list_; }
    SearchField* searchField() const { return search_; }
    ClinicalDetailPane* detail() const { return detail_; }
    VaccinationsView* vaccinations() const { return vaccinations_; }
    MedicationTimeline* timeline() const { return timeline_; }
    ScreenLoadBase* mentionLoad() const { return mentionLoad_; }
    ScreenLoadBase* procedureLoad() const { return procedureLoad_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildListColumn();
    void refresh();
    void showList();
    void showDetail();
    void loadMentions();
    void applyMentions(LoadedMentions loaded);
    void applyProcedures(LoadedProcedures loaded);
    void updateControls();
    void applyPictureHooks();
    bool libraryOpen() const;

    AppModel& model_;
    ClinicalTab tab_;
    std::string scope_;
    std::string filter_;
    std::optional<std::string> selected_;
    std::vector<ClinicalItem> procedures_;
    std::shared_ptr<const std::vector<ClinicalItem>> items_;
    std::vector<MentionRow> mentions_;
    bool pictureHooksApplied_ = false;

    QButtonGroup* tabs_ = nullptr;
    QButtonGroup* scopes_ = nullptr;
    QWidget* scopePicker_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* listDetail_ = nullptr;
    SearchField* search_ = nullptr;
    SectionedList* list_ = nullptr;
    ClinicalRowPainter* painter_ = nullptr;
    ClinicalDetailPane* detail_ = nullptr;
    VaccinationsView* vaccinations_ = nullptr;
    MedicationTimeline* timeline_ = nullptr;
    ScreenLoadBase* mentionLoad_ = nullptr;
    ScreenLoadBase* procedureLoad_ = nullptr;
};

}  // namespace zeltara::clinical
