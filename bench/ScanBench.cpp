// The folder scan on a generated Medical folder, beside `openssl dgst -sha256` over the same
// files (all in the page cache): the scan's hashing, the first scan into an empty library, a
// rescan with the file cache in place and a scan that must hash every file again. Each round
// runs openssl and then the scans, P rounds in all, and each pace is the median of the
// round-by-round shares of openssl's time, with their spread.
//
//   zelt_scan_bench [--files N] [--bytes B] [--dir FOLDER] [--pairs P]
//
// P is at least 5 (the default). The folder is made inside FOLDER (default: $TMPDIR, else
// /dev/shm, else /tmp) and removed at the end.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/Alternation.hpp"
#include "bench/BenchRun.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using bench::seconds;

namespace {

struct Options {
    std::int64_t files = 10'000;
    std::int64_t bytes = 1'000'000'000;
    int pairs = bench::minimumPairs;
    fs::path parent;
};

struct GeneratedFile {
    fs::path path;
    std::string relative;
    std::int64_t size = 0;
};

std::string mbPerSecond(double bytes, double time) { return numbers::fixed(bytes / time / 1e6, 0) + " MB/s"; }

fs::path defaultParent() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return "/tmp";
}

Options parse(int argc, char** argv) {
    Options options;
    options.parent = defaultParent();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--files") options.files = numbers::parseInteger(argv[i + 1]).value_or(options.files);
        if (flag == "--bytes") options.bytes = numbers::parseInteger(argv[i + 1]).value_or(options.bytes);
        if (flag == "--dir") options.parent = argv[i + 1];
        if (flag == "--pairs") {
            options.pairs = std::max(bench::minimumPairs, static_cast<int>(numbers::parseInteger(argv[i + 1]).value_or(0)));
        }
    }
    return options;
}

// Sizes spread over three orders of magnitude (log-uniform), scaled to the total; every file
// has its own random bytes, so no two are one document.
std::vector<GeneratedFile> generate(const fs::path& root, const Options& options) {
    static const char* extensions[] = {"pdf", "jpg", "png", "txt", "docx", "heic", "csv", "md"};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<double> weights;
    double sum = 0;
    for (std::int64_t i = 0; i < options.files; ++i) {
        const double u = static_cast<double>(next() % 1'000'000) / 1e6;
        weights.push_back(std::pow(2.0, 10.0 * u));
        sum += weights.back();
    }
    std::vector<GeneratedFile> files;
    std::vector<std::uint64_t> buffer;
    std::int64_t written = 0;
    for (std::int64_t i = 0; i < options.files; ++i) {
        GeneratedFile file;
        file.size = i + 1 == options.files ? options.bytes - written
                                           : static_cast<std::int64_t>(weights[i] / sum * options.bytes);
        written += file.size;
        char folder[32];
        char name[48];
        std::snprintf(folder, sizeof folder, "Folder %03lld", static_cast<long long>(i / 100));
        std::snprintf(name, sizeof name, "document %05lld.%s", static_cast<long long>(i), extensions[i % 8]);
        file.relative = std::string(folder) + "/" + name;
        file.path = root / file.relative;
        fs::create_directories(file.path.parent_path());
        buffer.resize(static_cast<std::size_t>(file.size / 8 + 1));
        for (auto& word : buffer) word = next();
        std::ofstream(file.path, std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), file.size);
        files.push_back(std::move(file));
    }
    return files;
}

// `openssl dgst -sha256` over every file, as few processes as the argument limit allows.
double opensslSeconds(const fs::path& list) {
    const std::string command = "xargs -0 -a '" + list.string() + "' openssl dgst -sha256 > /dev/null";
    double time = 0;
    int status = 0;
    time = seconds([&] { status = std::system(command.c_str()); });
    if (status != 0) {
        std::cerr << "openssl dgst failed\n";
        std::exit(1);
    }
    return time;
}

// Removes the generated folder however the run ends.
struct Cleanup {
    std::vector<fs::path> paths;
    ~Cleanup() {
        std::error_code ignored;
        for (const auto& path : paths) fs::remove_all(path, ignored);
    }
};

// One round's times: openssl first, then the scans of the same files.
struct Round {
    double openssl = 0;
    double hashing = 0;     // Library::sha256 of every file, one after another
    double firstScan = 0;   // into an empty library
    double rescan = 0;
    double hashingScan = 0; // every record in place, the file cache emptied
    ScanSummary first;
    ScanSummary second;
};

Round round(const fs::path& root, const fs::path& list, const std::vector<GeneratedFile>& files) {
    Round r;
    r.openssl = opensslSeconds(list);
    // Every round starts from a Medical folder without a library; removing it is not timed.
    fs::remove_all(root / "Zelt");
    Library library(LibraryPaths(root), false);
    r.firstScan = seconds([&] { r.first = library.scan(); });
    r.rescan = seconds([&] { r.second = library.scan(); });
    library.db().run("DELETE FROM file_cache", {});
    r.hashingScan = seconds([&] { (void)library.scan(); });
    r.hashing = seconds([&] {
        for (const auto& file : files) (void)Library::sha256(file.path);
    });
    return r;
}

// The median of one figure over the rounds.
template <typename Figure>
std::vector<double> each(const std::vector<Round>& rounds, Figure figure) {
    std::vector<double> values;
    for (const Round& r : rounds) values.push_back(figure(r));
    return values;
}

std::string pace(const std::vector<Round>& rounds, double Round::*time) {
    const auto shares = each(rounds, [&](const Round& r) { return r.openssl / (r.*time); });
    return bench::describeSpread(bench::spreadOf(shares), rounds.size(), 0, 100, " %") + " of openssl's pace";
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::string pattern = (options.parent / "zelt-scan-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path list = fs::path(pattern + "-list");
    const Cleanup cleanup{{root, list}};
    std::cout << "Medical folder: " << root << "\n";

    std::vector<GeneratedFile> files;
    const double generating = seconds([&] { files = generate(root, options); });
    const double bytes = static_cast<double>(options.bytes);
    std::cout << "generated " << files.size() << " files, " << numbers::fixed(bytes / 1e6, 0) << " MB in "
              << numbers::fixed(generating, 2) << " s\n";
    {
        std::ofstream out(list, std::ios::binary);
        for (const auto& file : files) out << file.path.string() << '\0';
    }

    // Not counted: brings every file into the page cache for everyone alike.
    (void)opensslSeconds(list);
    std::vector<Round> rounds;
    bool counted = true;
    for (int i = 0; i < options.pairs; ++i) {
        rounds.push_back(round(root, list, files));
        counted = counted && rounds.back().first.added == static_cast<std::int64_t>(files.size()) &&
                  rounds.back().second.added == 0;
    }
    const double openssl = bench::spreadOf(each(rounds, [](const Round& r) { return r.openssl; })).median;
    const double firstScan = bench::spreadOf(each(rounds, [](const Round& r) { return r.firstScan; })).median;
    const double rescan = bench::spreadOf(each(rounds, [](const Round& r) { return r.rescan; })).median;
    const double hashingScan = bench::spreadOf(each(rounds, [](const Round& r) { return r.hashingScan; })).median;
    const double hashed = bench::spreadOf(each(rounds, [](const Round& r) { return r.hashing; })).median;

    std::cout << "medians of " << rounds.size() << " rounds, each openssl then the scans; shares are round by round\n";
    std::cout << "openssl dgst -sha256:   " << bench::describeSeconds(each(rounds, [](const Round& r) { return r.openssl; }))
              << ", " << mbPerSecond(bytes, openssl) << "\n";
    std::cout << "Library::sha256:        " << mbPerSecond(bytes, hashed) << ", " << pace(rounds, &Round::hashing) << "\n";
    std::cout << "first scan:             " << bench::describeSeconds(each(rounds, [](const Round& r) { return r.firstScan; }))
              << ", " << numbers::fixed(static_cast<double>(files.size()) / firstScan, 0) << " files/s, "
              << mbPerSecond(bytes, firstScan) << "  [" << rounds.front().first.description() << "]\n";
    std::cout << "rescan:                 " << numbers::fixed(rescan, 3) << " s, "
              << numbers::fixed(static_cast<double>(files.size()) / rescan, 0) << " files/s  ["
              << rounds.front().second.description() << "]\n";
    // Every file hashed again, every record already there: the scan's own hashing pace.
    std::cout << "scan, empty file cache: " << numbers::fixed(hashingScan, 2) << " s, " << mbPerSecond(bytes, hashingScan)
              << ", " << pace(rounds, &Round::hashingScan) << "\n";

    // The goal: a first scan at 80 % or more of openssl's pace over the same files.
    std::cout << "ratio, first scan to openssl dgst -sha256: " << pace(rounds, &Round::firstScan)
              << " (goal: median 80 % or more)\n";
    return counted ? 0 : 1;
}
