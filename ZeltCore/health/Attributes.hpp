#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::health {

// The attributes of one element line of the health export, in the order first met. Names and
// values are views into the line, or into decoded copies kept here when a text held entities
// or invalid UTF-8; they stay valid while both the line and this object live. A value is
// decoded when it is first read, so the many attributes nobody reads cost no decoding. Reused
// line after line, so the hot path does not allocate. Not copyable, because its views may point
// into itself; used by one thread (reading a value may decode it in place).
class Attributes final {
public:
    Attributes() = default;
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    // Far more than any element of the export carries; a line with more is read only so far,
    // so a hostile line cannot make the scan quadratic.
    static constexpr std::size_t maxPairs = 256;

    void clear();
    bool full() const { return pairs_.size() >= maxPairs; }
    // A repeated name replaces the earlier value. `rawValue` is the text as written between
    // the quotes, decoded when read.
    void set(std::string_view name, std::string_view rawValue);
    std::optional<std::string_view> get(std::string_view name) const;
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs() const;
    std::map<std::string, std::string> toMap() const;

    // `raw` as valid UTF-8 (invalid sequences replaced) with the five predefined entities
    // replaced, "&amp;" last so that "&amp;lt;" becomes "&lt;": a view of `raw` itself when
    // nothing changes, else of a copy kept as long as this line's attributes.
    std::string_view decode(std::string_view raw) const;

private:
    std::string_view keep(std::string text) const;
    std::string_view decodedValue(std::size_t at) const;

    mutable std::vector<std::pair<std::string_view, std::string_view>> pairs_;
    mutable std::vector<bool> decodedValues_;  // whether pairs_[i]'s value is decoded yet
    mutable std::deque<std::string> decoded_;  // a deque keeps the addresses of earlier texts
    mutable std::size_t decodedUsed_ = 0;
};

}  // namespace zelt::health
