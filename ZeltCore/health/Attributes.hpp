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
// or invalid UTF-8; they stay valid while both the line and this object live. Reused line
// after line, so the hot path does not allocate. Not copyable, because its views may point
// into itself.
class Attributes final {
public:
    Attributes() = default;
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    void clear();
    // A repeated name replaces the earlier value.
    void set(std::string_view name, std::string_view value);
    std::optional<std::string_view> get(std::string_view name) const;
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs() const { return pairs_; }
    std::map<std::string, std::string> toMap() const;

    // Keeps `text` for as long as this line's attributes and returns a view of it.
    std::string_view keep(std::string text);

private:
    std::vector<std::pair<std::string_view, std::string_view>> pairs_;
    std::deque<std::string> decoded_;  // a deque keeps the addresses of earlier texts
    std::size_t decodedUsed_ = 0;
};

}  // namespace zelt::health
