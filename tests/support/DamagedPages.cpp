#include "tests/support/DamagedPages.hpp"

#include <fstream>
#include <stdexcept>
#include <string>

#include "ZeltCore/store/Database.hpp"

namespace zelt::test {

std::vector<std::int64_t> pagesOf(const std::filesystem::path& database, std::string_view name) {
    Database db(database, true);
    std::vector<std::int64_t> pages;
    // The root has the path "/", which sorts first.
    for (const Row& row : db.query("SELECT pageno FROM dbstat WHERE name = ? ORDER BY path", {std::string(name)}))
        pages.push_back(row.integer("pageno").value_or(0));
    if (pages.empty()) throw std::runtime_error("no pages of " + std::string(name) + " in " + database.string());
    return pages;
}

void damagePages(const std::filesystem::path& database, const std::vector<std::int64_t>& pages, std::uint32_t seed) {
    std::int64_t pageSize = 0;
    {
        Database db(database, true);
        pageSize = db.scalar("PRAGMA page_size", {});
    }
    std::string noise(static_cast<std::size_t>(pageSize), '\0');
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    for (const std::int64_t page : pages) {
        for (char& byte : noise) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<char>(seed >> 24);
        }
        file.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    if (!file.flush()) throw std::runtime_error("could not damage " + database.string());
}

}  // namespace zelt::test
