/*
 * Puts the counts of one scan into a line for people; the reindexed count and the lists of
 * passed-over paths stay out.
 */
#include "ZeltCore/library/ScanSummary.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt {

std::string ScanSummary::description() const {
    using numbers::integer;
    return text::counted(total, "document") + " (" + integer(added) + " new, " + integer(moved) + " moved/renamed, " +
           integer(missing) + " missing), " + text::counted(imagingStudies, "imaging study", "imaging studies");
}

}  // namespace zelt
