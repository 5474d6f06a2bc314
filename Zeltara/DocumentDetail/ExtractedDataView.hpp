#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ZeltCore/store/Extraction.hpp"

namespace zeltara {

// The "Extracted" tab: what the extraction found, read-only, in sections; each item can open
// the page it came from. Main thread only; it loads nothing.
class ExtractedDataView final : public QWidget {
public:
    // `problem`: why an extraction that is there did not read, shown where there is none.
    ExtractedDataView(const std::optional<zelt::Extraction>& extraction, const std::optional<std::string>& problem,
                      std::function<void(std::int64_t)> choosePage, QWidget* parent = nullptr);

private:
    std::function<void(std::int64_t)> choosePage_;
};

}  // namespace zeltara
