#include "ZeltCore/library/ScanSummary.hpp"

#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

std::string ScanSummary::description() const {
    using numbers::integer;
    return integer(total) + " documents (" + integer(added) + " new, " + integer(moved) + " moved/renamed, " +
           integer(missing) + " missing), " + integer(imagingStudies) + " imaging studies";
}

}  // namespace zelt
