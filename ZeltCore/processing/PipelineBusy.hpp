#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A `process` call made while the same pipeline is still processing a document. It is a fault
// of the caller, reported before anything is read or written: the document keeps its status.
class PipelineBusy final : public Error {
public:
    PipelineBusy() : Error("This pipeline is already processing a document; wait until it has finished.") {}
};

}  // namespace zelt
