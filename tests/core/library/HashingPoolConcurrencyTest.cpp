#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "ZeltCore/library/HashingPool.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::hashing {
namespace {

std::string expectedHash(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// One pool hashes batch after batch, an empty one among them, each job by one worker: every
// job ends with its own file's hash or its own reason, and nothing of a batch leaks into the next.
TEST(HashingPoolConcurrency, BatchAfterBatchEachJobGetsItsOwnOutcome) {
    test::TempDir dir;
    std::vector<std::string> contents;
    for (int i = 0; i < 40; ++i) {
        contents.push_back(std::string(static_cast<std::size_t>(i) * 70'001 % 1'500'000, static_cast<char>('a' + i % 26)));
        test::put(dir / std::to_string(i), contents.back());
    }
    HashingPool pool;
    for (const int size : {40, 0, 1, 7, 40}) {
        SCOPED_TRACE(size);
        std::vector<Job> jobs;
        for (int i = 0; i < size; ++i) jobs.push_back({dir / std::to_string((i * 7) % 40)});
        jobs.push_back({dir / "absent"});
        pool.start(jobs);
        pool.wait();
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(jobs[static_cast<std::size_t>(i)].hash, expectedHash(contents[static_cast<std::size_t>((i * 7) % 40)]));
            EXPECT_EQ(jobs[static_cast<std::size_t>(i)].error, "");
        }
        EXPECT_EQ(jobs.back().error, "it is no longer there");
        EXPECT_EQ(jobs.back().hash, "");
    }
}

// A scan that stops (or fails) while a batch is being hashed destroys the pool without waiting
// for it: the workers finish the files they read and leave the batch before its jobs go. Once
// the pool is gone each job is either untouched or holds its own file's hash, never another's
// and never a reason, and nothing writes to the jobs any more (read here, under the sanitizer).
TEST(HashingPoolConcurrency, APoolLeftWhileHashingStopsBeforeItsJobsGo) {
    test::TempDir dir;
    std::vector<std::string> hashes;
    for (char fill : {'w', 'x', 'y', 'z'}) {
        const std::string bytes(4'000'000, fill);
        test::put(dir / std::string(1, fill), bytes);
        hashes.push_back(expectedHash(bytes));
    }
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<Job> jobs;
        for (std::size_t i = 0; i < 50; ++i) jobs.push_back({dir / std::string(1, "wxyz"[i % 4])});
        {
            HashingPool pool;
            pool.start(jobs);
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i].error, "") << i;
            if (!jobs[i].hash.empty()) {
                EXPECT_EQ(jobs[i].hash, hashes[i % 4]) << i;
            }
        }
    }
}

}  // namespace
}  // namespace zelt::hashing
