#pragma once

// The list of every ECG recording, newest first; a click opens its waveform sheet. Main thread only.

#include <QScrollArea>

#include <functional>
#include <vector>

#include "ZeltCore/store/Row.hpp"

namespace zeltara::activity {

class EcgPane final : public QScrollArea {
    Q_OBJECT
public:
    EcgPane(std::vector<zelt::Row> ecgs, std::function<void(const zelt::Row&)> open, QWidget* parent = nullptr);
};

}  // namespace zeltara::activity
