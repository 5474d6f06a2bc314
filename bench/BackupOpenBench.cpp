#include "bench/BackupOpenBench.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/Alternation.hpp"
#include "bench/BenchRun.hpp"

namespace zelt::bench {

namespace fs = std::filesystem;

namespace {

void print(const std::string& label, const std::vector<double>& ours, const std::vector<double>& ratios) {
    std::cout << label << describeSeconds(ours) << ", median ratio to zstd -dc | tar -tf "
              << describeSpread(spreadOf(ratios), ratios.size()) << "; goal ≤ 1.20\n";
}

}  // namespace

void timeOpeningBackups(const fs::path& plain, const fs::path& encrypted, const fs::path& work, int pairs) {
    // The plain backup file is its header followed by the zstd stream of the tar: the stream
    // alone is what the pipe reads.
    const fs::path stream = work / "stream.tar.zst";
    {
        std::ifstream in(plain, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(BackupImageHeader::bytes));
        std::ofstream(stream, std::ios::binary) << in.rdbuf();
    }
    const std::string pipe = "zstd -q -dc '" + stream.string() + "' | tar -tf - > /dev/null";
    std::vector<double> plainTimes, plainRatios, encryptedTimes, encryptedRatios;
    std::size_t files = 0;
    for (int i = 0; i < pairs; ++i) {
        int status = 0;
        const double reference = seconds([&] { status = std::system(pipe.c_str()); });
        if (status != 0) {
            std::cerr << "failed: " << pipe << "\n";
            break;
        }
        plainTimes.push_back(seconds([&] { files = Backup::manifestOf(plain, std::nullopt).files.size(); }));
        encryptedTimes.push_back(seconds([&] { Backup::manifestOf(encrypted, "benchmark"); }));
        plainRatios.push_back(plainTimes.back() / reference);
        encryptedRatios.push_back(encryptedTimes.back() / reference);
    }
    fs::remove(stream);
    if (plainRatios.empty()) return;
    print("open (manifest from the stream): ", plainTimes, plainRatios);
    print("open, AES-256:                   ", encryptedTimes, encryptedRatios);
    std::cout << "  " << files << " files in the manifest\n";
}

}  // namespace zelt::bench
