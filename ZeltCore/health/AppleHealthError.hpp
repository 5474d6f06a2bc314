#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A zip that is no readable health export (domain "AppleHealth", code 1). Nothing was written.
class AppleHealthError final : public Error {
public:
    static constexpr const char* domain = "AppleHealth";

    explicit AppleHealthError(const std::string& zipName)
        : Error(zipName + " doesn't look like an Apple Health export (no apple_health_export/export.xml).") {}

    int code() const { return 1; }
};

}  // namespace zelt
