// The health import on a generated export, beside `unzip -p export.zip
// apple_health_export/export.xml | wc -l` on the same zip, for each kind of import: a full
// import into a fresh library, a re-import of everything over the samples it stored, and a
// large delta (the history's export moved back so that the last year is read again, and that
// year's samples removed so that it adds them again). Each kind and the pipe run alternately,
// P times each, and the median of the pair-by-pair ratios is printed with its spread, the
// median times and the program's peak memory so far. Beside every import a reader of the
// screens' kind asks the documents and the measurements view every 100 ms on a connection of its
// own; its slowest query (lock waits included) and its failures are printed after the ratio
// ("reader: …", "re-import reader: …", "delta reader: …").
//
//   zelt_health_bench [--bytes B] [--dir FOLDER] [--pairs P]
//
// B is the size of export.xml (default 1,000,000,000, about three million records); P is at
// least 5 (the default). The Medical folder is made inside FOLDER (default: $TMPDIR, else
// /tmp) and removed at the end.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/Alternation.hpp"
#include "bench/BenchRun.hpp"
#include "bench/ReaderBeside.hpp"
#include "bench/SyntheticHealthExport.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using bench::seconds;

namespace {

std::string mb(double bytes) { return numbers::fixed(bytes / 1e6, 1) + " MB"; }

// The line count the pipe printed, or -1 when it failed.
std::int64_t unzipLineCount(const fs::path& zip) {
    const std::string command = "unzip -p '" + zip.string() + "' apple_health_export/export.xml | wc -l";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, pipe) != nullptr;
    if (::pclose(pipe) != 0 || !read) return -1;
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return numbers::parseInteger(line).value_or(-1);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::RunOptions options = bench::parseRunOptions(argc, argv, 1'000'000'000);
    const bench::WorkFolder folder(options, "zelt-health-bench-");
    if (!folder.path) return 1;
    const fs::path medical = *folder.path;
    const fs::path zip = medical / "export.zip";

    bench::SyntheticHealthExport generated;
    const double generating = seconds([&] { generated = bench::writeSyntheticHealthExport(zip, options.bytes); });
    std::cout << "export.xml " << mb(static_cast<double>(generated.xmlBytes)) << ", " << generated.records
              << " records, " << generated.ecgFiles << " ECGs; export.zip " << mb(static_cast<double>(fs::file_size(zip)))
              << " (written in " << numbers::fixed(generating, 1) << " s)\n";

    std::int64_t lines = 0;
    const auto pipe = [&] { return seconds([&] { lines = unzipLineCount(zip); }); };
    (void)pipe();  // not counted: brings the zip into the page cache for both alike

    // `prepare` (not timed) readies the folder, then the import runs with a reader beside it.
    const auto measure = [&](const std::string& kind, const std::function<void()>& prepare, bool full) {
        AppleHealthImporter::Result result;
        bench::ReaderFigures reader;
        const auto import = [&] {
            prepare();
            Library library(LibraryPaths(medical), false);
            AppleHealthImporter importer(library);
            bench::ReaderBeside beside(library.paths());
            const double taken = seconds([&] { result = importer.run(zip, full); });
            reader.add(beside.stop());
            return taken;
        };
        const bench::Pairs times = bench::alternate(options.pairs, import, pipe);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const std::string memory = mb(static_cast<double>(usage.ru_maxrss) * 1024);
        const std::string label = kind == "import" ? "" : kind + " ";
        std::cout << result.description() << "\n";
        std::cout << "unzip -p | wc -l: " << bench::describeSeconds(times.b) << " (" << lines << " lines)\n";
        std::cout << kind << ": " << bench::describeSeconds(times.a) << "; peak memory " << memory << "\n";
        std::cout << "ratio, " << kind << " to the pipe: "
                  << bench::describeSpread(bench::spreadOf(times.ratios()), times.a.size())
                  << " x the pipe's time\n";
        std::cout << label << reader.line() << "; peak memory " << memory << "\n";
        if (!reader.firstFailure.empty()) std::cout << label << "first failure: " << reader.firstFailure << "\n";
    };
    // Every first import goes into a fresh library; removing the last one is not timed.
    const auto fresh = [&] { fs::remove_all(medical / "Zelt"); };
    // A large delta: the history's export moved back so that the last year is read again (a
    // delta reads from 30 days before the last export, and the day before that), and that year's
    // samples removed so that it adds them again.
    const auto lastYearAgain = [&] {
        Database db(LibraryPaths(medical).databasePath(), false);
        const std::string last =
            db.query("SELECT MAX(start_at) AS last FROM health_samples", {}).front().string("last").value_or("");
        db.run("UPDATE health_imports SET export_date = strftime('%Y-%m-%dT%H:%M:%S+00:00', ?, '-335 days')", {last});
        db.run("DELETE FROM health_samples WHERE start_at >= date(?, '-364 days')", {last});
    };
    measure("import", fresh, true);
    measure("re-import", [] {}, true);
    measure("delta", lastYearAgain, false);
    return 0;
}
