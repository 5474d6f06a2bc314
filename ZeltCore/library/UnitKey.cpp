#include "ZeltCore/library/UnitKey.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::UnitKey {
namespace {

template <std::size_t N>
bool among(const std::string& key, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

constexpr std::array<std::string_view, 8> gigaPerLitre{
    "x10e3/ul", "k/ul", "x10^9/l", "10^9/l", "10e9/l", "x10\u2079/l", "thou/ul", "x10(9)/l"};
// The superscript two has become "2" by the time the list is consulted, so "×10¹²/L"
// arrives as "x10¹2/l"; both forms are listed so that it still finds its key.
constexpr std::array<std::string_view, 9> teraPerLitre{
    "x10e6/ul", "m/ul", "x10^12/l", "10^12/l", "10e12/l", "x10\u00B9\u00B2/l", "x10\u00B92/l", "mil/ul", "x10(12)/l"};
constexpr std::array<std::string_view, 4> milliUnitsPerLitre{"uiu/ml", "miu/l", "mu/l", "uu/ml"};
constexpr std::array<std::string_view, 4> feet{"ft", "\u2032", "'", "feet"};

}  // namespace

std::string of(const std::optional<std::string>& unit) {
    std::string key = text::lower(unit.value_or(""));
    key = text::replaceAll(key, "\u03BC", "u");  // Greek mu
    key = text::replaceAll(key, "\u00B5", "u");  // micro sign
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    std::replace(key.begin(), key.end(), ',', '.');
    key = text::replaceAll(key, "\u00B2", "2");
    key = text::replaceAll(key, "\u00D7", "x");
    while (!key.empty() && key.back() == '.') key.pop_back();

    if (key == "iu/l") key = "u/l";
    if (key.starts_with("ml/min")) key = "ml/min";
    if (key.starts_with("ml/s")) key = "ml/s";
    if (among(key, feet)) key = "ft";
    if (among(key, gigaPerLitre)) key = "10^9/l";
    if (among(key, teraPerLitre)) key = "10^12/l";
    if (among(key, milliUnitsPerLitre)) key = "miu/l";
    return key;
}

}  // namespace zelt::UnitKey
