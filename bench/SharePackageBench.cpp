// The share package of 50 cited documents (200 MB by default) beside `zip -0 -r` of the same
// files laid out as in the package. The two run alternately, P times each, and the median of
// the pair-by-pair ratios is printed with its spread (the goal is 1.2 or less).
//
//   zelt_share_bench [--bytes B] [--dir FOLDER] [--pairs P]
//
// Everything is made inside FOLDER (default: $TMPDIR, else /tmp; it needs about three times B
// free) and removed at the end.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/VisitSummary/SharePackage.hpp"
#include "bench/Alternation.hpp"
#include "bench/BenchRun.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using zeltara::visitsummary::ShareDocument;

namespace {

constexpr int documentCount = 50;

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double shell(const std::string& command) {
    int status = 0;
    const double time = bench::seconds([&] { status = std::system(command.c_str()); });
    if (status != 0) {
        std::cerr << "failed: " << command << "\n";
        std::exit(1);
    }
    return time;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
    const bench::RunOptions options = bench::parseRunOptions(argc, argv, 200'000'000);
    const bench::WorkFolder folder(options, "zelt-share-bench-");
    if (!folder.path) return 1;
    const fs::path work = *folder.path;
    const fs::path medical = work / "Medical";
    const std::string day = "2026-11-20";
    // The same files as the package holds, for the zip tool.
    const fs::path staged = work / "staged" / ("Health summary " + day);

    // Scans and photos do not compress; random bytes stand in for them.
    bench::Random random;
    std::vector<ShareDocument> documents;
    std::string bytes;
    for (int i = 0; i < documentCount; ++i) {
        bytes.assign(static_cast<std::size_t>(options.bytes / documentCount), '\0');
        random.fill(bytes, 0);
        const std::string name = "report " + numbers::integer(i) + ".pdf";
        const std::string path = "Labs/" + numbers::integer(2000 + i % 20) + "/" + name;
        write(medical / path, bytes);
        write(staged / "Source documents" / name, bytes);
        documents.push_back({"doc" + numbers::integer(i), "Report " + numbers::integer(i), name, path, "2026-01-01"});
    }
    const std::string pdf(60'000, 'p');
    write(staged / "Health summary.pdf", pdf);
    write(staged / "Contents.txt", "contents");

    const fs::path ours = work / "package.zip";
    const fs::path theirs = work / "zip.zip";
    int packed = 0;
    const auto package = [&] {
        return bench::seconds(
            [&] { packed = zeltara::visitsummary::writeSharePackage(ours, day, pdf, documents, medical); });
    };
    // zip adds to an existing archive; removing the last one is not timed.
    const std::string zipCommand =
        "cd " + quoted(staged.parent_path()) + " && zip -q -0 -r " + quoted(theirs) + " " + quoted(staged.filename());
    const auto zip = [&] {
        fs::remove(theirs);
        return shell(zipCommand);
    };
    zip();  // not counted: warms the page cache for both alike

    const bench::Pairs times = bench::alternate(options.pairs, package, zip);
    std::cout << "share package of " << packed << " documents, "
              << numbers::fixed(static_cast<double>(fs::file_size(ours)) / 1e6, 0) << " MB: "
              << bench::describeSeconds(times.a) << "; zip -0 -r " << bench::describeSeconds(times.b) << "; ratio "
              << bench::describeSpread(bench::spreadOf(times.ratios()), times.a.size()) << "\n";
    return packed == documentCount ? 0 : 1;
}
