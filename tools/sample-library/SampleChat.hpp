#pragma once

#include "ZeltCore/util/Clock.hpp"

namespace zelt {
class Library;
}

namespace zelt::sample {

// One saved conversation about the LDL cholesterol: the real chat agent answers against a fake
// model server that searches, queries, charts and cites the sample's own reports. Its ids and
// dates are fixed, so the file has the same bytes on every run.
void writeSampleChat(Library& library, const Clock& clock);

}  // namespace zelt::sample
