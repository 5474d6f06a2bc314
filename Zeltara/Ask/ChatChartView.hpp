#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ZeltCore/agent/ChatChart.hpp"
#include "ZeltCore/util/Calendar.hpp"

class QToolButton;

namespace zeltara {

class DateBinding;
class UserDefaults;

// A chart the assistant made, under its answer: one trend chart per unit over a shared time
// axis (hover linked between them when there are several), and its values in a table that
// opens on request. A point or a table link with a document opens it. Main thread only.
class ChatChartView final : public QWidget {
    Q_OBJECT
public:
    using OpenDocument = std::function<void(const std::string& id, std::optional<std::int64_t> page)>;

    ChatChartView(const zelt::ChatChart& chart, const UserDefaults& defaults, std::function<zelt::Date()> now,
                  OpenDocument open, QWidget* parent = nullptr);

    bool tableShown() const { return table_ != nullptr && table_->isVisible(); }
    void setTableShown(bool shown);

private:
    zelt::ChatChart chart_;
    const UserDefaults& defaults_;
    OpenDocument open_;
    DateBinding* linked_;
    DateBinding* selected_;
    QWidget* table_ = nullptr;
    QToolButton* disclosure_ = nullptr;
};

}  // namespace zeltara
