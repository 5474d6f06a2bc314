#pragma once

#include <filesystem>

namespace zelt::sample {

// Sets every entry's modification time in a zip archive (.docx, .xlsx, .pptx) to one fixed
// time, so that archives written at different moments have the same bytes.
void fixZipTimes(const std::filesystem::path& file);

}  // namespace zelt::sample
