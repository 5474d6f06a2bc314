#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zeltara::visitsummary {

// The summary's PDF could not be written whole on one page; nothing was written.
class SummaryExportError final : public zelt::Error {
public:
    SummaryExportError()
        : zelt::Error("The summary did not fit on one page completely, so no file was written. Please report this.") {}
};

}  // namespace zeltara::visitsummary
