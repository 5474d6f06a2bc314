#pragma once

// The dashboard: one scrolling column of what waits to be read, four statistics tiles,
// upcoming appointments and recent documents, imaging, flagged results and Apple Health
// activity, the since-your-visit card, the pinned measurement trends, and the active
// conditions and medications. It reads through the load helper (again at each reload and
// whenever a measurement is pinned or unpinned) and writes nothing. Main thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Zeltara/Dashboard/DashboardCards.hpp"
#include "Zeltara/Dashboard/DashboardData.hpp"

class QLabel;
class QVBoxLayout;

namespace zeltara {
class AppModel;
class ScreenLoadBase;
}  // namespace zeltara

namespace zeltara::dashboard {

class MetricGrid;
class SinceVisitCard;

class DashboardScreen final : public QWidget {
public:
    explicit DashboardScreen(AppModel& model, QWidget* parent = nullptr);

    // Tests and pictures reach the parts through these.
    const DashboardData& data() const { return data_; }
    bool loaded() const { return loaded_; }
    ScreenLoadBase* load() const { return load_; }
    SinceVisitCard* sinceVisit() const { return sinceVisit_; }
    MetricGrid* trendsGrid() const { return grid_; }
    // Where the appointments' calendar buttons hand their events (the desktop's calendar
    // program unless a test says otherwise); takes effect at the next rebuild of the cards.
    void setCalendarHandOff(CalendarHandOff handOff) { handOff_ = std::move(handOff); }

private:
    void applyLoaded(DashboardData data);
    // The parts that follow the model's lists, and those that follow the last load.
    void showModelParts();
    void showTrends();
    void addMetricCards(std::size_t from);
    void showStagedTrends();
    QWidget* slot(QVBoxLayout* column);

    AppModel& model_;
    DashboardData data_;
    std::vector<std::shared_ptr<const MetricData>> metrics_;
    bool loaded_ = false;
    ScreenLoadBase* load_ = nullptr;
    std::size_t pinnedCount_ = 0;
    std::uint64_t trendsGeneration_ = 0;
    bool modelPartsScheduled_ = false;
    bool trendsScheduled_ = false;
    CalendarHandOff handOff_;

    QWidget* banner_ = nullptr;
    QWidget* stats_ = nullptr;
    QWidget* firstRow_ = nullptr;
    QWidget* imaging_ = nullptr;
    QWidget* secondRow_ = nullptr;
    SinceVisitCard* sinceVisit_ = nullptr;
    QWidget* trends_ = nullptr;
    QWidget* trendsHeader_ = nullptr;
    QPointer<QWidget> stagedHeader_;  // with the grid's staged cards, until they are all made
    QWidget* thirdRow_ = nullptr;
    MetricGrid* grid_ = nullptr;
    QLabel* footer_ = nullptr;
};

}  // namespace zeltara::dashboard
