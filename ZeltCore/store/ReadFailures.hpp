#pragma once

#include <string>
#include <vector>

namespace zelt {

// The messages of reads that failed where the reader carried on with nothing (readOrNothing).
using ReadFailures = std::vector<std::string>;

}  // namespace zelt
