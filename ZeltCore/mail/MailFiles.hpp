#pragma once

// Writing files that must never replace an existing one: exported mail and the moved-aside
// import state. Failures throw zelt::FileWriteError (ZeltCore/util/AtomicFile.hpp).

#include <filesystem>
#include <string_view>

namespace zelt::mail {

// Writes the bytes to a temporary file beside the target, then moves it into place only when
// no file of that name exists. Returns false, leaving everything as it was, when one does.
bool writeNewFile(const std::filesystem::path& target, std::string_view bytes);

// Renames `from` to `to` unless `to` exists; false when it does.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zelt::mail
