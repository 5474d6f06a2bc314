#pragma once

// The detail pane of one Apple Health type key: the metric pane (tiles, chart, comparison,
// readings), or for "workouts", "ecg" and "events" their list panes. It reads through the load
// helper; each result carries the ticket it was started for (type, period bounds, revision;
// the comparison also its compared type) and is shown only while that is still the pane's, so
// a late load never brings back another period's or type's data. Made anew for every selected
// type. Main thread only.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Health/PaneLoad.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

class QStackedWidget;

namespace zeltara {
class AppModel;
class DateBinding;
class ScreenLoadBase;
}  // namespace zeltara

namespace zeltara::activity {

class HealthDetailPane final : public QWidget {
    Q_OBJECT
public:
    HealthDetailPane(AppModel& model, std::string type, DefaultsKey rangeKey, bool showsLabsLink,
                     QWidget* parent = nullptr);

    const std::string& type() const { return type_; }
    ScreenLoadBase* load() const { return load_; }
    ScreenLoadBase* compareLoad() const { return compareLoad_; }
    bool loaded() const { return loaded_; }
    const PaneData& data() const { return data_; }
    const std::vector<ChartSeries>& compareSeries() const { return compareSeries_; }
    const std::optional<std::string>& compareType() const { return compareType_; }
    void setCompareType(std::optional<std::string> type);
    QWidget* content() const;
    // The recording whose sheet is open (pictures and tests).
    QWidget* ecgSheet() const { return ecgSheet_; }

    PaneTicket ticket() const;
    TimeRange period() const;
    PeriodContext periodContext() const;
    Smoothing smoothing() const;

signals:
    // The content was rebuilt from new data.
    void shown();

private:
    void applyPane(PaneData data);
    void applyCompare(std::vector<ChartSeries> series);
    void defaultsChanged(const QString& key);
    void rebuild();
    void openPendingEcg();
    void openEcg(const zelt::Row& row);
    QWidget* buildMetric();

    AppModel& model_;
    std::string type_;
    DefaultsKey rangeKey_;
    bool showsLabsLink_;
    QStackedWidget* host_;
    DateBinding* selectedDate_;
    DateBinding* linked_;
    ScreenLoadBase* load_ = nullptr;
    ScreenLoadBase* compareLoad_ = nullptr;
    QWidget* ecgSheet_ = nullptr;

    bool loaded_ = false;
    PaneData data_;
    TypeInfo info_;
    std::optional<std::string> compareType_;
    std::vector<ChartSeries> compareSeries_;
};

}  // namespace zeltara::activity
