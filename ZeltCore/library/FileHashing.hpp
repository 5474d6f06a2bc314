#pragma once

// Document identity for the folder scan: SHA-256 of a file's bytes, the file cache that spares
// unchanged files from being read again, and hashing several files at once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt::hashing {

// Bytes read at a time.
inline constexpr std::size_t chunkSize = 1 << 20;

// 64 lower-case hexadecimal digits, read through `buffer` (at least chunkSize bytes). Throws
// std::filesystem::filesystem_error when the file cannot be opened or read, NotRegularFileError
// (one) when it is no regular file (a named pipe is never waited on), and HashingError when
// SHA-256 is not available.
std::string sha256(const std::filesystem::path& file, unsigned char* buffer);

// A modification time as the file cache keeps it: seconds since 1970, 0 when there is none.
double cacheTime(std::optional<Instant> modified);

// The cached hash of the file at `relativePath` when its size and time still match.
std::optional<std::string> cachedHash(Database& db, std::string_view relativePath, std::int64_t byteSize, double mtime);
void storeHash(Database& db, std::string_view relativePath, std::int64_t byteSize, double mtime, const std::string& hash);

struct Job {
    std::filesystem::path file;
    std::string hash;   // set when the file was read
    std::string error;  // why the file could not be read, in words (unreadable::reasonFor)
};

// Hashes the files of all jobs, several at a time on worker threads. A file that cannot be
// read leaves its reason in the job; any other failure is thrown once every worker has stopped.
void hashAll(std::vector<Job>& jobs);

}  // namespace zelt::hashing
