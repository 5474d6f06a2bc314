#pragma once

// The patient's home glucose diary: a meter's four-week printout that his diabetes nurse
// annotated, with the meal time of every reading and a point-of-care vitamin D result in the
// unit the clinic's device prints (not the laboratory's).

#include "tools/sample-library/SampleDocument.hpp"

namespace zelt::sample {

Document glucoseDiary();

}  // namespace zelt::sample
