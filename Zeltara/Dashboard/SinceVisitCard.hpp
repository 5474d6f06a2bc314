#pragma once

// The dashboard's "Since your visit" card: a past visit chosen from the records (or in its
// menu) and what was recorded after it. It reads the visits when shown and at each reload,
// computes the lines of the visit shown off the GUI thread and keeps them per visit
// (SinceVisitState). Main thread only.

#include <QWidget>

#include <utility>

#include "Zeltara/Dashboard/SinceVisitState.hpp"

class QVBoxLayout;

namespace zeltara {
class AppModel;
class ScreenLoadBase;
}  // namespace zeltara

namespace zeltara::dashboard {

class SinceVisitCard final : public QWidget {
public:
    explicit SinceVisitCard(AppModel& model, QWidget* parent = nullptr);

    const SinceVisitState& state() const { return state_; }
    // The menu's choice, by a visit's key.
    void chooseVisit(const std::string& key);
    ScreenLoadBase* visitsLoad() const { return visitsLoad_; }
    ScreenLoadBase* computeLoad() const { return computeLoad_; }

private:
    void visitsArrived(std::vector<VisitRow> visits);
    void computedArrived(std::pair<std::string, SinceVisitComputed> computed);
    void refresh();
    QWidget* buildContent(const SinceVisitView& view);

    AppModel& model_;
    SinceVisitState state_;
    QVBoxLayout* body_ = nullptr;
    ScreenLoadBase* visitsLoad_ = nullptr;
    ScreenLoadBase* computeLoad_ = nullptr;
};

}  // namespace zeltara::dashboard
