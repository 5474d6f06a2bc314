#pragma once

// Synthetic record folders for benchmarks: processed documents with transcribed and translated
// pages and an extraction full of lab results, written straight into a library's records folder.

#include <cstdint>

#include "ZeltCore/library/Library.hpp"

namespace zelt::bench {

struct SyntheticOptions {
    int documents = 2000;
    int pages = 3;
    int observations = 30;
    int wordsPerPage = 250;
    std::uint32_t seed = 1;
};

// Writes "record.json", the page files and "extraction.json" of every document. The same
// options always give the same files.
void writeSyntheticLibrary(const Library& library, const SyntheticOptions& options);

}  // namespace zelt::bench
