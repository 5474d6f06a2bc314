/*
 * Builds a time-stamped name beside a database and counts up until neither it nor its companion
 * files exist; no file is created here.
 */
#include "ZeltCore/store/DatedName.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <system_error>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

bool nameTaken(const fs::path& file) {
    std::error_code error;
    for (const std::string_view suffix : std::array<std::string_view, 4>{"", "-journal", "-wal", "-shm"}) {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // taken.
        if (fs::exists(fs::symlink_status(file.string() + std::string(suffix), error))) return true;
    }
    return false;
}

}  // namespace

fs::path datedName(const fs::path& database, std::string_view label, const Clock& clock) {
    std::string stamp = ISO::dateTime(clock());
    for (char& c : stamp)
        if (c == ':') c = '-';
    const std::string base = database.stem().string() + "." + std::string(label) + "-" + stamp;
    const std::string extension = database.extension().string();
    fs::path name = database.parent_path() / (base + extension);
    // Each try starts again from base, so the third name ends in "-3", not "-2-3".
    for (std::int64_t n = 2; nameTaken(name); ++n)
        name = database.parent_path() / (base + "-" + numbers::integer(n) + extension);
    return name;
}

}  // namespace zelt
