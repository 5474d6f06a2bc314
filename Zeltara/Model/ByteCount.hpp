#pragma once

#include <cstdint>
#include <string>

namespace zeltara {

// A size in bytes as files are measured on screen: decimal units ("1.2 GB", "345.6 MB",
// "512 bytes"), the same on every machine whatever the user's locale.
std::string byteCount(std::int64_t bytes);

}  // namespace zeltara
