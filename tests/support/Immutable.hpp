#pragma once

// A folder that refuses every change of its entries, even to the superuser: the way a test
// run as root meets a folder it cannot write.

#include <filesystem>

namespace zelt::test {

// Sets or clears the immutable flag of `folder`. False when the file system or the process
// cannot do it.
bool setImmutable(const std::filesystem::path& folder, bool on);

}  // namespace zelt::test
