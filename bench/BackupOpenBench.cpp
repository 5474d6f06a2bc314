#include "bench/BackupOpenBench.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/BenchRun.hpp"

namespace zelt::bench {

namespace fs = std::filesystem;

namespace {

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    return {median, ratios.front(), ratios.back()};
}

void print(const std::string& label, const std::vector<double>& ours, const std::vector<double>& ratios) {
    const Spread ratio = spreadOf(ratios);
    std::cout << label << numbers::fixed(spreadOf(ours).median, 2) << " s, median " << numbers::fixed(ratio.median, 2)
              << "× zstd -dc | tar -tf (" << numbers::fixed(ratio.low, 2) << "–" << numbers::fixed(ratio.high, 2)
              << "× over " << ratios.size() << " pairs; goal ≤ 1.20×)\n";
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
