#pragma once

// Synthetic record folders for benchmarks: processed documents with transcribed and translated
// pages and an extraction full of lab results, written straight into a library's records folder.

#include <cstdint>
#include <string>
#include <vector>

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

// The 150 measurement names the documents' results use: the twelve every document has first.
const std::vector<std::string>& syntheticAnalyteNames();

// The 300 drugs and 150 diagnoses the documents mention beside the amlodipine and the
// hypertension every document has.
const std::vector<std::string>& syntheticMedicationNames();
const std::vector<std::string>& syntheticConditionNames();

// Every health type of the catalogue that counts as a measurement, with a daily row for ten
// years up to `lastDay` (days after 1970-01-01), and one reading a day as well for the types
// read reading by reading, written into the library's index.
void writeSyntheticHealth(Database& db, long long lastDay);

}  // namespace zelt::bench
