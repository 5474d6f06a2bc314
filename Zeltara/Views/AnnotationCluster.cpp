/*
 * Sorts a chart's events by date and groups neighbours into clusters, then decides from the
 * distances between clusters which badges are raised. Both steps measure from a cluster's first
 * item, so they rely on the ascending order and on no cluster being empty.
 */
#include "Zeltara/Views/AnnotationCluster.hpp"

#include <algorithm>

#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara {

std::string AnnotationCluster::id() const {
    std::string out;
    for (const ChartAnnotation& a : items) {
        if (!out.empty()) out += '+';
        out += a.id;
    }
    return out;
}

std::string AnnotationCluster::line(const ChartAnnotation& annotation) {
    return annotation.label + " \u00B7 " + Fmt::date(zelt::calendar::isoDay(annotation.date));
}

namespace trend {

std::vector<AnnotationCluster> visibleAnnotations(const std::vector<ChartAnnotation>& annotations,
                                                  const DateDomain& domain) {
    std::vector<ChartAnnotation> inside;
    for (const ChartAnnotation& a : annotations) {
        if (domain.contains(a.date)) inside.push_back(a);
    }
    // Ids break ties between equal dates, so the order, and with it a cluster's joined id, doesn't
    // hang on the order of the input.
    std::sort(inside.begin(), inside.end(), [](const ChartAnnotation& a, const ChartAnnotation& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    // 2 % of the domain, at most 30 days: a domain of 100 days gives 2 days, one of 1,500 days or
    // more the full 30.
    const double joining = std::min(0.02 * domain.seconds(), 2'592'000.0);
    std::vector<AnnotationCluster> clusters;
    for (ChartAnnotation& a : inside) {
        // Measured from the cluster's first item, not its last, so a chain of close events can't
        // stretch a cluster past the limit.
        if (!clusters.empty() &&
            zelt::calendar::seconds(a.date) - zelt::calendar::seconds(clusters.back().items.front().date) <= joining) {
            clusters.back().items.push_back(std::move(a));
        } else {
            clusters.push_back(AnnotationCluster{{std::move(a)}});
        }
    }
    if (clusters.size() > 8) clusters.erase(clusters.begin(), clusters.end() - 8);
    return clusters;
}

bool raised(const std::vector<AnnotationCluster>& clusters, std::size_t index, double days) {
    // Walk from the left: whether a badge is raised depends on its neighbour being lowered.
    bool previous = false;
    for (std::size_t i = 1; i <= index && i < clusters.size(); ++i) {
        const double apart = zelt::calendar::seconds(clusters[i].items.front().date) -
                             zelt::calendar::seconds(clusters[i - 1].items.front().date);
        // Nearer than 3.5 % of `days` is crowded, 3.5 days for 100; along a crowded run the badges
        // alternate lowered, raised, lowered.
        previous = apart < days * 86'400 * 0.035 && !previous;
    }
    return index == 0 ? false : previous;
}

}  // namespace trend
}  // namespace zeltara
