// A verify's files are hashed on a thread of their own while the stream goes on.

#include "ZeltCore/backup/BackupDigests.hpp"
#include "ZeltCore/platform/Sha256.hpp"

#include <gtest/gtest.h>

namespace zelt::Backup {
namespace {

std::string sha256(std::string_view bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

// Files of every size, the largest beyond what the queue holds, arriving in uneven blocks; an
// empty file and a path met twice (its last file counts).
TEST(BackupDigestsConcurrency, HashesEveryFileAsItsBytesArrive) {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("empty", "");
    for (std::size_t size :
         {std::size_t{1}, std::size_t{4095}, std::size_t{1} << 20, BackupDigests::maxQueuedBytes * 2 + 7}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) % 251);
        files.emplace_back("file " + std::to_string(size), std::move(bytes));
    }
    files.emplace_back("twice", "first");
    files.emplace_back("twice", "second");

    BackupDigests hashing;
    std::size_t block = 1;
    for (const auto& [path, bytes] : files) {
        hashing.start(path);
        for (std::size_t at = 0; at < bytes.size(); at += block, block = block * 7 % 300'007 + 1) {
            hashing.add(std::string_view(bytes).substr(at, block));
        }
    }
    const auto digests = hashing.digests();
    EXPECT_EQ(digests.size(), files.size() - 1);
    for (const auto& [path, bytes] : files) {
        if (path == "twice") continue;
        EXPECT_EQ(digests.at(path), sha256(bytes)) << path;
    }
    EXPECT_EQ(digests.at("twice"), sha256("second"));
}

// A stream that fails midway leaves the hashing without asking for its digests.
TEST(BackupDigestsConcurrency, EndsWithoutItsDigestsBeingAskedFor) {
    const std::string bytes(BackupDigests::maxQueuedBytes / 3, 'x');
    BackupDigests hashing;
    hashing.start("cut");
    for (int i = 0; i < 5; ++i) hashing.add(bytes);
}

}  // namespace
}  // namespace zelt::Backup
