#pragma once

#include <filesystem>
#include <system_error>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A writing open refused a database with a journal or write-ahead log to play back that could
// not be checked first (DatabaseCheck found no room for its copy): played back unchecked, a
// damaged journal would damage the file and be deleted. what() says why in words and names the
// data folder; nothing of the database's files was changed.
class UncheckedDatabaseError final : public Error {
public:
    // `copyFailure` is why the copy could not be made in `dataFolder`.
    UncheckedDatabaseError(const std::filesystem::path& dataFolder, const std::error_code& copyFailure);
};

}  // namespace zelt
