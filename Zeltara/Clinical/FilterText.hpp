#pragma once

// How the clinical lists compare a filter with a name: case is ignored, accents are not.

#include <string>
#include <string_view>

namespace zeltara::clinical {

std::string folded(std::string_view text);

}  // namespace zeltara::clinical
