#pragma once

// The Labs & Vitals screen: the searchable, filterable list of every measured result in ten
// categories on the left, the selected result's detail on the right. It shares the selected
// and the compared measurement with the model (`selectedMetric`, `compareMetric`), loads their
// data off the GUI thread and shows a load only while its names and the library revision are
// still the current ones. Main thread only.

#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Labs/LabsSelection.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/MetricData.hpp"

class QComboBox;
class QStackedWidget;

namespace zeltara {
class AppModel;
class DateBinding;
class EmptyStateView;
class SearchField;
class SectionedList;
class ScreenLoadBase;
}  // namespace zeltara

namespace zeltara::activity {
class HealthDetailPane;
}

namespace zeltara::labs {

class AnalytePainter;
class LabsDetailPane;

class LabsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LabsScreen(AppModel& model, QWidget* parent = nullptr);

    // What one load brought back.
    struct Loaded {
        std::shared_ptr<const MetricData> data;
        std::shared_ptr<const MetricData> compare;
    };

    // Tests and pictures reach the parts through these.
    SectionedList* list() const { return list_; }
    SearchField* searchField() const { return search_; }
    LabsDetailPane* pane() const { return pane_; }
    QWidget* currentDetail() const;
    // The Apple Health detail shown for a record row, or nothing before one was selected.
    activity::HealthDetailPane* recordPane() const { return record_; }
    ScreenLoadBase* load() const { return load_; }
    const std::set<std::string>& collapsed() const { return collapsed_; }
    void setFilter(const std::string& filter);
    void setListFilter(const std::string& listFilter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildListColumn();
    void analytesChanged();
    void showList();
    void showDetail();
    void showRecord(const std::string& record);
    // The default selection and the family redirect, as each load of the screen begins.
    void settleSelection();
    void selectionChanged();
    bool redirectToFamily();
    void reveal(const std::optional<std::string>& name);
    void applyLoaded(Loaded loaded);
    bool narrowed() const;

    AppModel& model_;
    AnalytePainter* painter_ = nullptr;
    SectionedList* list_ = nullptr;
    SearchField* search_ = nullptr;
    QComboBox* listFilterBox_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    LabsDetailPane* pane_ = nullptr;
    QWidget* progress_ = nullptr;
    EmptyStateView* empty_ = nullptr;
    // The Apple Health detail of the selected record row ("ecg", "events"), made when first shown.
    activity::HealthDetailPane* record_ = nullptr;
    DateBinding* selectedDate_ = nullptr;
    ScreenLoadBase* load_ = nullptr;

    std::string filter_;
    std::string listFilter_ = "all";
    std::set<std::string> collapsed_;
    std::shared_ptr<const std::vector<Analyte>> analytes_;
    std::optional<std::string> lastSelected_;
    std::size_t lastRowCount_ = 0;
    std::shared_ptr<const MetricData> data_;
    std::shared_ptr<const MetricData> compareData_;
};

}  // namespace zeltara::labs
