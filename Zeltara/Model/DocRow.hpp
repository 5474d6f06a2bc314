#pragma once

#include "ZeltCore/documents/DocRow.hpp"

namespace zeltara {

// One row of the documents table as the screens use it (read by zelt::DocumentReads).
using DocRow = zelt::DocRow;

}  // namespace zeltara
