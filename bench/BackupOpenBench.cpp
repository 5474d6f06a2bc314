/*
 * Times reading a backup's manifest in two settings and prints the results beside their goals. The
 * first sets plain and encrypted backups against a shell pipe over the same zstd bytes, dividing
 * both by the pipe run of their own pair. The second writes a small file that unpacks to a huge
 * manifest, then opens it in a forked child that measures its own memory growth and prints the
 * outcome.
 */
#include "bench/BackupOpenBench.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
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
        // Checked before anything is stored, so the four vectors keep equal lengths and the pairs
        // already finished are still reported.
        if (status != 0) {
            std::cerr << "failed: " << pipe << "\n";
            break;
        }
        plainTimes.push_back(seconds([&] { files = Backup::manifestOf(plain, std::nullopt).files.size(); }));
        encryptedTimes.push_back(seconds([&] { Backup::manifestOf(encrypted, "benchmark"); }));
        // Both ratios share this pair's pipe run: 0.6 s against 0.5 s gives 1.2, just at the goal.
        plainRatios.push_back(plainTimes.back() / reference);
        encryptedRatios.push_back(encryptedTimes.back() / reference);
    }
    fs::remove(stream);
    if (plainRatios.empty()) return;
    print("open (manifest from the stream): ", plainTimes, plainRatios);
    print("open, AES-256:                   ", encryptedTimes, encryptedRatios);
    std::cout << "  " << files << " files in the manifest\n";
}

namespace {

// A line of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
long statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a key from matching a longer name; atol then skips the blanks and stops
        // before the unit, so "VmRSS:   1234 kB" gives 1234.
        if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
}

}  // namespace

void timeRefusingCraftedBackup(const fs::path& work) {
    const fs::path crafted = work / "crafted.zeltbackup";
    {
        BackupImage::Writer writer(crafted, std::nullopt);
        for (int i = 0; i < 4000; ++i) {
            std::string path = "Medical/";
            // Fifteen parts of 255 letters and a slash, after the 8 bytes of "Medical/", make
            // 3,848 bytes; the number and 150 letters bring each path to about 4,000.
            for (int part = 0; part < 15; ++part) path += std::string(255, static_cast<char>('a' + part)) + "/";
            writer.addData(path + std::to_string(i) + std::string(150, 'z'), "", 0);
        }
        std::string manifest = R"({"files":[)";
        while (manifest.size() < (97u << 20)) manifest += "0,";
        // The closing 0 follows the last comma, so the list stays well-formed JSON.
        writer.addData(std::string(Backup::manifestName), manifest + "0]}", 0);
        writer.commit();
    }
    const std::uintmax_t size = fs::file_size(crafted);
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::cout.flush();
    const pid_t child = ::fork();
    if (child == 0) {
        // The peak is measured from here: what the bench itself holds does not count.
        std::ofstream("/proc/self/clear_refs") << "5";
        // Writing 5 to clear_refs has reset VmHWM to the current resident size, so the later peak
        // minus this value is the growth while opening.
        const long before = statusKilobytes("VmRSS");
        std::string outcome = "opened (not refused)";
        const double elapsed = seconds([&] {
            try {
                Backup::manifestOf(crafted, std::nullopt);
            } catch (const std::exception& error) {
                outcome = std::string("refused: ") + error.what();
            }
        });
        const long peak = statusKilobytes("VmHWM") - before;
        std::cout << "crafted backup of " << numbers::fixed(static_cast<double>(size) / 1e3, 0) << " KB: " << outcome
                  << "\n  in " << numbers::fixed(elapsed, 3) << " s, at most "
                  << numbers::fixed(static_cast<double>(peak) / 1024.0, 1) << " MB more; goal < 1 s and < 100 MB\n";
        // _exit runs no destructors and flushes no streams, so the child's report must be flushed
        // first.
        std::cout.flush();
        ::_exit(0);
    }
    int status = 0;
    // The child reads the crafted file, so it must end before the removal below; after a failed
    // fork there is nothing to wait for.
    if (child > 0) ::waitpid(child, &status, 0);
    fs::remove(crafted);
}

}  // namespace zelt::bench
