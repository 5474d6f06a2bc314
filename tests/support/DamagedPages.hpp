#pragma once

// Damage where only one reader looks: the pages of one table or index of a database file, as
// SQLite's own page list (dbstat) gives them, overwritten on disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

// The pages of the table or index `name` in the database at `database`, its root first, as
// dbstat lists them.
std::vector<std::int64_t> pagesOf(const std::filesystem::path& database, std::string_view name);

// The leaf pages of the table `name`, in the order of their keys, as dbstat lists them.
std::vector<std::int64_t> leavesOf(const std::filesystem::path& database, std::string_view name);

// Writes noise (the same for the same `seed`) over the whole of each of `pages` of the database
// at `database`; the file keeps its size.
void damagePages(const std::filesystem::path& database, const std::vector<std::int64_t>& pages,
                 std::uint32_t seed = 110);

// Writes noise over the last `bytes` of the page `page`: the row or rows at its end, while the
// page's header and its list of cells stay, so SQLite's own check of every page still passes
// where the rows are a full-text index's data.
void damagePageEnd(const std::filesystem::path& database, std::int64_t page, std::size_t bytes,
                   std::uint32_t seed = 3000);

// The middle leaf of the search index's data (the FTS5 table `search`), its last 3,000 bytes
// overwritten: SQLite's own check of every page passes, FTS5's own check fails, and so does a
// search that reads that leaf.
void damageInsideTheSearchIndex(const std::filesystem::path& database);

// What SQLite's own checks say of the database, read on a copy made at `copy`: quick_check's
// first line, then FTS5's integrity-check of `search` ("ok", or SQLite's message).
std::vector<std::string> sqliteChecksOf(const std::filesystem::path& database, const std::filesystem::path& copy);

}  // namespace zelt::test
