#pragma once

// A library on an empty Medical folder of its own, scanned at a fixed moment, for the tests of
// the folder scan; documents are known by their bytes, whose digest names their records.

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/library/Library.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

inline const Instant scanMoment = Instant(std::chrono::seconds(1'700'000'000));

// SHA-256 of `bytes` in lower-case hexadecimal.
inline std::string hashOf(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char hex[] = "0123456789abcdef";
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The id of the document whose file holds `bytes`.
inline std::string idOf(std::string_view bytes) { return hashOf(bytes).substr(0, 16); }

struct ScanLibrary : ::testing::Test {
    TempDir medical;
    Library library{LibraryPaths(medical.path()), false};

    ScanSummary scan() { return library.scan([] { return scanMoment; }); }

    RecordFile record(std::string_view bytes) {
        auto found = library.loadRecord(idOf(bytes));
        EXPECT_TRUE(found) << "no record for " << bytes;
        return found.value_or(RecordFile{});
    }

    std::optional<std::string> indexedStatus(std::string_view bytes) {
        const auto rows = library.db().query("SELECT status FROM documents WHERE id = ?", {idOf(bytes)});
        if (rows.empty()) return std::nullopt;
        return rows[0].string("status");
    }
};

// A scan's summary with these counts and nothing passed over.
inline ScanSummary counts(std::int64_t added, std::int64_t moved, std::int64_t missing, std::int64_t total,
                          std::int64_t imaging = 0) {
    ScanSummary summary;
    summary.added = added;
    summary.moved = moved;
    summary.missing = missing;
    summary.total = total;
    summary.imagingStudies = imaging;
    return summary;
}

}  // namespace zelt::test
