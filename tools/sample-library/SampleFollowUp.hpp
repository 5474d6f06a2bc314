#pragma once

// The general practitioner's check of glucose and lipids a few weeks after the yearly
// laboratory check: fresh results of the measurements a visit is compared on, and his weight.

#include "tools/sample-library/SampleDocument.hpp"

namespace zelt::sample {

Document glucoseAndLipidCheck();

}  // namespace zelt::sample
