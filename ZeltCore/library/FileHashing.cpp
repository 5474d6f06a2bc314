/*
 * Computes a file's SHA-256 as text and keeps it in a database table, so that a file whose path,
 * size and time all match need not be read again. A caller looks a hash up first, computes it on a
 * miss and stores it under the same three values. The time is compared for equality as a double,
 * so lookup and store must both use the value cacheTime gives.
 */
#include "ZeltCore/library/FileHashing.hpp"

#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "ZeltCore/library/HashingError.hpp"
#include "ZeltCore/library/HashingPool.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt::hashing {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwFileError(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

}  // namespace

std::string sha256(const fs::path& file, unsigned char* buffer) {
    // A named pipe with a document's name is refused, never waited on.
    const RegularFile opened = RegularFile::open(file);
    const int fd = opened.descriptor();
    // A file read in one go has no read-ahead to ask for.
    if (opened.size() > static_cast<std::int64_t>(chunkSize)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The unique_ptr frees the context on the throwing paths too.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw HashingError("SHA-256 is not available");
    }
    for (;;) {
        const ssize_t got = ::read(fd, buffer, chunkSize);
        // A signal arrived before any byte was read; the digest is unchanged, so the read is
        // simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwFileError("Cannot read", file, errno);
        if (got == 0) break;
        // A read may return fewer bytes than asked for, so only the first `got` bytes count; the
        // rest of the buffer is stale.
        EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);

    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xAF gives 'a' (10), then 'f' (15).
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

double cacheTime(std::optional<Instant> modified) {
    return modified ? std::chrono::duration<double>(modified->time_since_epoch()).count() : 0.0;
}

std::optional<std::string> cachedHash(Database& db, std::string_view relativePath, std::int64_t byteSize,
                                      double mtime) {
    const auto rows = db.query("SELECT sha256 FROM file_cache WHERE path = ? AND byte_size = ? AND mtime = ?",
                               {relativePath, byteSize, mtime});
    if (rows.empty()) return std::nullopt;
    // A cell that holds no text counts as a miss, like an absent row.
    const SQLValue& cell = rows.front()["sha256"];
    if (cell.kind() != SQLValue::Kind::text) return std::nullopt;
    return std::get<std::string>(cell.value);
}

void storeHash(Database& db, std::string_view relativePath, std::int64_t byteSize, double mtime,
               const std::string& hash) {
    db.run("INSERT OR REPLACE INTO file_cache(path, byte_size, mtime, sha256) VALUES (?,?,?,?)",
           {relativePath, byteSize, mtime, hash});
}

void hashAll(std::vector<Job>& jobs) {
    HashingPool pool;
    // The workers use the caller's jobs, so the vector must stay untouched until wait returns.
    pool.start(jobs);
    pool.wait();
}

}  // namespace zelt::hashing
