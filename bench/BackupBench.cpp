// Backing up, verifying and restoring a generated Medical folder (PDFs, photos, a DICOM
// folder and the database), each beside the tar pipe on the same folder: `tar -cf - Medical |
// zstd -T0 -3` followed by `sync` for a backup, `zstd -dc | tar -tf -` for a verify and
// `zstd -dc | tar -xf -` for a restore. The two of each comparison run alternately, P times
// each, and the median of the pair-by-pair ratios is printed with its spread.
//
// It also times the check of the database's copy that every backup makes (quick_check) beside
// a whole backup, and prints its share.
//
//   zelt_backup_bench [--bytes B] [--dir FOLDER] [--pairs P]
//
// B defaults to 2 GB, P to 5 (the least). The folder and every output are made inside FOLDER
// (default: $TMPDIR, else /tmp; it needs about five times B free) and removed at the end.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/Alternation.hpp"
#include "bench/BackupOpenBench.hpp"
#include "bench/BenchRun.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using bench::Random;
using bench::seconds;

namespace {

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// PDFs half text (compressible) and half embedded images (not); photos of random bytes; a
// CT study of 16-bit slices (smooth with noise, as scans are); the share of each by bytes
// 35 : 40 : 20, the rest the database.
std::int64_t generate(const fs::path& root, std::int64_t total) {
    Random random;
    std::int64_t written = 0;
    std::string bytes;
    const std::string words = "Hemoglobin 142 g/L Leukocytes 6.1 10^9/L reference range stable findings. ";
    for (int i = 0; written < total * 35 / 100; ++i) {
        bytes.assign(200'000 + random.next() % 800'000, ' ');
        for (std::size_t at = 0; at < bytes.size() / 2; at += words.size())
            bytes.replace(at, std::min(words.size(), bytes.size() / 2 - at), words, 0, bytes.size() / 2 - at);
        random.fill(bytes, bytes.size() / 2);
        write(root / ("Labs/" + numbers::integer(2000 + i % 25) + "/report " + numbers::integer(i) + ".pdf"), bytes);
        written += static_cast<std::int64_t>(bytes.size());
    }
    for (int i = 0; written < total * 75 / 100; ++i) {
        bytes.assign(1'500'000 + random.next() % 2'500'000, '\0');
        random.fill(bytes, 0);
        write(root / ("Photos/IMG_" + numbers::integer(1000 + i) + ".jpg"), bytes);
        written += static_cast<std::int64_t>(bytes.size());
    }
    write(root / "CT 2024/DICOMDIR", "DICM");
    for (int i = 0; written < total * 95 / 100; ++i) {
        bytes.assign(512 * 512 * 2, '\0');
        for (std::size_t p = 0; p < bytes.size(); p += 2) {
            const std::uint16_t value = static_cast<std::uint16_t>(((p / 2) % 512 + (p / 1024) + i) * 4 + random.next() % 16);
            std::memcpy(bytes.data() + p, &value, 2);
        }
        write(root / ("CT 2024/DICOM/IM" + numbers::integer(10000 + i)), bytes);
        written += static_cast<std::int64_t>(bytes.size());
    }
    Library library(LibraryPaths(root), false);
    Database& db = library.db();
    db.transaction([&] {
        for (std::int64_t i = 0; written + i * 120 < total; ++i)
            db.run("INSERT INTO health_samples(key, type, start_at, value_num, unit, source) VALUES (?, "
                   "'HKQuantityTypeIdentifierHeartRate', '2024-01-01T10:00:00+01:00', ?, 'count/min', 'Watch of "
                   "the owner, a fairly long source name')",
                   {i, static_cast<double>(60 + random.next() % 60)});
    });
    return written + static_cast<std::int64_t>(fs::file_size(library.paths().databasePath()));
}

double shell(const std::string& command) {
    int status = 0;
    const double time = seconds([&] { status = std::system(command.c_str()); });
    if (status != 0) {
        std::cerr << "failed: " << command << "\n";
        std::exit(1);
    }
    return time;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The median times of both and the median of the pair-by-pair ratios, each with its spread.
void row(const std::string& label, const bench::Pairs& times, const std::string& against) {
    std::cout << label << bench::describeSeconds(times.a) << "; " << against << " " << bench::describeSeconds(times.b)
              << "; ratio " << bench::describeSpread(bench::spreadOf(times.ratios()), times.a.size()) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bench::RunOptions options = bench::parseRunOptions(argc, argv, 2'000'000'000);
    const bench::WorkFolder folder(options, "zelt-backup-bench-");
    if (!folder.path) return 1;
    const fs::path work = *folder.path;
    const fs::path root = work / "Medical";
    const fs::path out = work / "out";
    fs::create_directories(out);

    std::int64_t bytes = 0;
    const double generating = seconds([&] { bytes = generate(root, options.bytes); });
    std::cout << "Medical folder: " << root << ", " << numbers::fixed(static_cast<double>(bytes) / 1e6, 0)
              << " MB, generated in " << numbers::fixed(generating, 1) << " s\n";

    const fs::path tarFile = out / "x.tar.zst";
    const std::string tarPipe = "tar -cf - -C " + quoted(work) + " Medical | zstd -q -T0 -3 > " + quoted(tarFile);
    shell(tarPipe);  // not counted: warms the page cache for everyone alike
    const auto tarSynced = [&] { return shell(tarPipe + " && sync " + quoted(tarFile)); };

    Library library(LibraryPaths(root), false);
    const auto none = [](const ProgressStep&) {};
    const fs::path plain = out / "plain.zeltbackup";
    const fs::path encrypted = out / "encrypted.zeltbackup";
    Backup::Manifest manifest;
    // Each run writes a new backup; removing the last one is not timed.
    const auto create = [&](const fs::path& file, const Backup::Options& backupOptions) {
        fs::remove(file);
        return seconds([&] { manifest = Backup::create(library, file, backupOptions, none).manifest; });
    };
    row("backup:                         ", bench::alternate(options.pairs, [&] { return create(plain, {}); }, tarSynced),
        "tar pipe with sync");
    row("backup, AES-256:                ",
        bench::alternate(options.pairs, [&] { return create(encrypted, {true, true, "benchmark"}); }, tarSynced),
        "tar pipe with sync");
    std::cout << "  sizes: tar.zst " << numbers::fixed(static_cast<double>(fs::file_size(tarFile)) / 1e6, 0)
              << " MB, backup " << numbers::fixed(static_cast<double>(fs::file_size(plain)) / 1e6, 0)
              << " MB, encrypted " << numbers::fixed(static_cast<double>(fs::file_size(encrypted)) / 1e6, 0)
              << " MB; " << manifest.files.size() << " files\n";

    // The check every backup makes of its copy of the database (quick_check, each page read
    // once) on a copy of this database, beside a whole backup: its share of the backup.
    const fs::path copy = out / "copy.sqlite";
    library.db().execute("VACUUM INTO '" + copy.string() + "'");
    const auto check = [&] {
        return seconds([&] { Database(copy, true).query("PRAGMA quick_check", {}); });
    };
    const bench::Pairs checked = bench::alternate(options.pairs, check, [&] { return create(plain, {}); });
    std::cout << "database check (quick_check, " << numbers::fixed(static_cast<double>(fs::file_size(copy)) / 1e6, 0)
              << " MB): " << bench::describeSeconds(checked.a, 3) << "; backup " << bench::describeSeconds(checked.b)
              << "; share " << bench::describeSpread(bench::spreadOf(checked.ratios()), checked.a.size(), 1, 100, " %")
              << "\n";
    fs::remove(copy);

    bench::timeOpeningBackups(plain, encrypted, out);
    bench::timeRefusingCraftedBackup(out);

    const auto list = [&] { return shell("zstd -q -dc " + quoted(tarFile) + " | tar -tf - > /dev/null"); };
    std::int64_t failed = 0;
    const auto verify = [&](const fs::path& file, const std::optional<std::string>& password) {
        return seconds([&] { failed += Backup::verify(file, password, none).second.failedFiles.size(); });
    };
    row("verify:                         ", bench::alternate(options.pairs, [&] { return verify(plain, std::nullopt); }, list),
        "zstd | tar -tf");
    row("verify, AES-256:                ",
        bench::alternate(options.pairs, [&] { return verify(encrypted, "benchmark"); }, list), "zstd | tar -tf");

    // Both write into a folder that does not exist yet; removing the last one is not timed.
    const auto extract = [&] {
        fs::remove_all(out / "x");
        return shell("mkdir " + quoted(out / "x") + " && zstd -q -dc " + quoted(tarFile) + " | tar -xf - -C " +
                     quoted(out / "x"));
    };
    Backup::Report report;
    const auto restore = [&] {
        fs::remove_all(out / "Restored");
        return seconds(
            [&] { report = Backup::restore(encrypted, "benchmark", Backup::NewFolder{out / "Restored"}, none); });
    };
    row("restore, AES-256, new folder:   ", bench::alternate(options.pairs, restore, extract), "zstd | tar -xf");
    fs::remove_all(out / "x");
    std::cout << "  " << report.description() << "\n";
    return failed == 0 && report.restored == static_cast<std::int64_t>(manifest.files.size()) ? 0 : 1;
}
