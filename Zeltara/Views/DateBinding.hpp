#pragma once

#include <QObject>
#include <optional>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara {

// A date that two views share and both write: the hovered date of two linked charts, or the
// date selected on a chart and in its table. Main thread only.
class DateBinding final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<zelt::Date> value() const { return value_; }
    // Notifies only when the value changes.
    void setValue(std::optional<zelt::Date> value);

signals:
    void changed();

private:
    std::optional<zelt::Date> value_;
};

}  // namespace zeltara
