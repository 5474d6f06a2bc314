#pragma once

// The Activity screen: the imported Apple Health types in five groups with their latest values
// and sparklines, the import footer, and the detail pane of the selected type; before anything
// was imported, the onboarding. The selection is the user default "health.metric". Reads go
// through the load helper; imports through the model. Main thread only.

#include <QWidget>

#include <memory>
#include <string>

#include "Zeltara/Activity/ActivityOverview.hpp"

class QStackedWidget;

namespace zeltara {
class AppModel;
class EmptyStateView;
class ScreenLoadBase;
class SearchField;
class SectionedList;
}  // namespace zeltara

namespace zeltara::activity {

class ActivityRowPainter;
class HealthDetailPane;
class ImportFooter;

class ActivityScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ActivityScreen(AppModel& model, QWidget* parent = nullptr);

    const std::string& selected() const { return selected_; }
    void select(const std::string& key);
    void setFilter(const std::string& filter);
    bool loaded() const { return loaded_; }
    bool showsOnboarding() const;
    const ActivityOverview& overview() const { return *overview_; }

    SectionedList* list() const { return list_; }
    SearchField* searchField() const { return search_; }
    HealthDetailPane* pane() const { return pane_; }
    ImportFooter* footer() const { return footer_; }
    EmptyStateView* onboarding() const { return onboarding_; }
    ScreenLoadBase* load() const { return load_; }

private:
    void applyOverview(ActivityOverview overview);
    void showList();
    void showSide();
    void showPane();
    void reveal(const std::string& key);

    AppModel& model_;
    std::shared_ptr<const ActivityOverview> overview_ = std::make_shared<ActivityOverview>();
    std::string selected_;
    std::string filter_;
    bool loaded_ = false;
    std::size_t typeCount_ = 0;

    QStackedWidget* sides_;
    QWidget* split_;
    EmptyStateView* onboarding_;
    SearchField* search_;
    SectionedList* list_;
    ActivityRowPainter* painter_;
    ImportFooter* footer_;
    QWidget* detailHost_;
    HealthDetailPane* pane_ = nullptr;
    ScreenLoadBase* load_ = nullptr;
};

}  // namespace zeltara::activity
