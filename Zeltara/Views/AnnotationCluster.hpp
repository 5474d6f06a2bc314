#pragma once

#include <string>
#include <vector>

#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara {

// Events close together on a chart's time axis, marked by one numbered badge.
struct AnnotationCluster {
    std::vector<ChartAnnotation> items;  // never empty, ascending by date

    // The items' ids joined with "+": the cluster's identity in lists.
    std::string id() const;
    // "Label · 5 Mar 2024".
    static std::string line(const ChartAnnotation& annotation);

    bool operator==(const AnnotationCluster&) const = default;
};

namespace trend {

// The events inside the domain grouped into clusters, at most the latest eight.
std::vector<AnnotationCluster> visibleAnnotations(const std::vector<ChartAnnotation>& annotations,
                                                  const DateDomain& domain);

// Whether the badge of cluster `index` is lifted above its crowded left neighbour's.
bool raised(const std::vector<AnnotationCluster>& clusters, std::size_t index, double days);

}  // namespace trend
}  // namespace zeltara
