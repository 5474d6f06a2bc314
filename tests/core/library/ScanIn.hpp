#pragma once

// Adding a document the way the user does: a file put into the Medical folder, then a scan.

#include <gtest/gtest.h>

#include <string>

#include "ZeltCore/library/Library.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zelt::test {

// Puts a file into the library's Medical folder, scans it in and returns its document id.
inline std::string scanIn(Library& library, const std::string& relative, const std::string& bytes) {
    put(library.paths().root() / relative, bytes);
    library.scan();
    for (const auto& id : library.allRecordIDs()) {
        if (library.loadRecord(id)->path == relative) return id;
    }
    ADD_FAILURE() << "no record for " << relative;
    return {};
}

}  // namespace zelt::test
