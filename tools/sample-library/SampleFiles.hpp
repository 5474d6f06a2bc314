#pragma once

// The files of the sample library that are not drawn pages: the home measurement log, an
// unsupported file and the exported e-mails.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sample-library/SampleDocument.hpp"

namespace zelt::sample {

// Two years of home blood pressure, pulse and weight up to the sample's day, as .xlsx.
// Returns the number of readings it holds.
int writeMeasurementLog(const std::filesystem::path& file);

// A presentation: a file type the library lists but never processes.
void writeUnsupported(const std::filesystem::path& file);

// Writes the sample's mail stores into root/"Mail stores", imports two of their messages into
// root/"Mail" with the mail import and returns the facts of what was written (paths relative
// to `root`), the child's attachment included.
std::vector<Document> exportMail(const std::filesystem::path& root);

// A Word document whose paragraphs are the blocks' lines (tables as tab-separated lines).
void writeDocx(const std::filesystem::path& file, const std::vector<Block>& blocks);

}  // namespace zelt::sample
