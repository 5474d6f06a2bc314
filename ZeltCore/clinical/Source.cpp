/*
 * Builds a source from a query row and hashes sources for use as keys in unordered containers.
 */
#include "ZeltCore/clinical/Source.hpp"

#include <functional>
#include <type_traits>

#include "ZeltCore/store/Row.hpp"

namespace zelt::Clinical {

// A missing title becomes an empty string, while the other three columns stay absent.
Source Source::fromRow(const Row& row) {
    return Source{
        .title = row.string("title").value_or(""),
        .docID = row.string("doc_id"),
        .page = row.integer("page"),
        .path = row.string("path"),
    };
}

}  // namespace zelt::Clinical

std::size_t std::hash<zelt::Clinical::Source>::operator()(const zelt::Clinical::Source& source) const noexcept {
    // An absent optional hashes apart from every present value.
    auto mix = [](std::size_t seed, std::size_t value) {
        return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    };
    auto optionalHash = [](const auto& value) -> std::size_t {
        using Value = std::remove_cvref_t<decltype(*value)>;
        // Doubling and adding one gives an odd number even after wrap-around, so a present value
        // never yields the 0 of an absent one.
        return value ? std::hash<Value>{}(*value) * 2 + 1 : 0;
    };
    // Covers the same members that == compares, so equal sources hash alike.
    std::size_t seed = std::hash<std::string>{}(source.title);
    seed = mix(seed, optionalHash(source.docID));
    seed = mix(seed, optionalHash(source.page));
    seed = mix(seed, optionalHash(source.path));
    return seed;
}
