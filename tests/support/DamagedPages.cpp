/*
 * Asks SQLite which pages belong to one table or index, then overwrites them through a plain file
 * stream that SQLite knows nothing of. Each lookup opens its own Database, which is gone before
 * the stream opens the file. Page numbers count from 1, so page number and page size together give
 * the byte offsets. The checks run on a copy and leave the damaged file as it is.
 */
#include "tests/support/DamagedPages.hpp"

#include <fstream>
#include <stdexcept>
#include <string>

#include "ZeltCore/store/Database.hpp"

namespace zelt::test {

namespace {

// An empty list throws, so callers may index into the result, and a misspelt name fails the test
// instead of damaging nothing.
std::vector<std::int64_t> pagesListed(const std::filesystem::path& database, std::string_view name,
                                      std::string_view sql) {
    Database db(database, true);
    std::vector<std::int64_t> pages;
    for (const Row& row : db.query(sql, {std::string(name)})) pages.push_back(row.integer("pageno").value_or(0));
    if (pages.empty()) throw std::runtime_error("no pages of " + std::string(name) + " in " + database.string());
    return pages;
}

std::int64_t pageSizeOf(const std::filesystem::path& database) {
    Database db(database, true);
    return db.scalar("PRAGMA page_size", {});
}

// Writes `length` bytes of noise from `seed` at `offset` of the file.
void writeNoise(std::fstream& file, std::streamoff offset, std::size_t length, std::uint32_t& seed) {
    std::string noise(length, '\0');
    for (char& byte : noise) {
        // The state wraps modulo 2^32 and carries on through the reference, so each page of one
        // call gets different noise. The top byte is taken because the low bits of such a
        // generator repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    file.seekp(offset);
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

}  // namespace

std::vector<std::int64_t> pagesOf(const std::filesystem::path& database, std::string_view name) {
    // The root has the path "/", which sorts first.
    return pagesListed(database, name, "SELECT pageno FROM dbstat WHERE name = ? ORDER BY path");
}

std::vector<std::int64_t> leavesOf(const std::filesystem::path& database, std::string_view name) {
    return pagesListed(database, name, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path");
}

void damagePages(const std::filesystem::path& database, const std::vector<std::int64_t>& pages, std::uint32_t seed) {
    const std::int64_t pageSize = pageSizeOf(database);
    // Opening for both reading and writing keeps the contents; writing alone would truncate the
    // file.
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    // With pages of 4096 bytes, page 3 starts at (3 - 1) * 4096 = 8192.
    for (const std::int64_t page : pages)
        writeNoise(file, static_cast<std::streamoff>((page - 1) * pageSize), static_cast<std::size_t>(pageSize), seed);
    // A failed open, seek or write leaves the stream failed, so this one test after the flush
    // covers them all.
    if (!file.flush()) throw std::runtime_error("could not damage " + database.string());
}

void damagePageEnd(const std::filesystem::path& database, std::int64_t page, std::size_t bytes, std::uint32_t seed) {
    const std::int64_t pageSize = pageSizeOf(database);
    if (bytes > static_cast<std::size_t>(pageSize)) throw std::runtime_error("more bytes than a page holds");
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    // Counted back from the page's end: page 3 of 4096 bytes ends at 12288, so 3000 bytes start at
    // 9288.
    writeNoise(file, static_cast<std::streamoff>(page * pageSize) - static_cast<std::streamoff>(bytes), bytes, seed);
    if (!file.flush()) throw std::runtime_error("could not damage " + database.string());
}

void damageInsideTheSearchIndex(const std::filesystem::path& database) {
    const std::vector<std::int64_t> leaves = leavesOf(database, "search_data");
    // Five leaves give index 2, a single leaf index 0.
    damagePageEnd(database, leaves[leaves.size() / 2], 3000);
}

std::vector<std::string> sqliteChecksOf(const std::filesystem::path& database, const std::filesystem::path& copy) {
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    Database db(copy, false);
    std::vector<std::string> found{db.query("PRAGMA quick_check", {}).front().string("quick_check").value_or("")};
    try {
        // FTS5 takes this insert as a command: it reports damage by failing, which becomes the
        // second entry.
        db.run("INSERT INTO search(search) VALUES ('integrity-check')", {});
        found.emplace_back("ok");
    } catch (const DatabaseError& failure) {
        found.push_back(failure.message());
    }
    return found;
}

}  // namespace zelt::test
