/*
 * Checks the way of ECG recordings from an export archive into the library's ECG folder and from
 * there into records and samples. The extraction tests build a zip in a temporary folder, run
 * extractECGs() on it and compare both the returned list and the files on disk. The remaining
 * tests call the steps directly: ecgFileName() for the name an entry may have, readECGHeader() for
 * a file's description and ecgSamples() for its values and rate. Each test has its own temporary
 * folder, so none depends on another's files.
 */
#include "ZeltCore/health/ECGRecordings.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/HealthExportBuilder.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt::health {
namespace {

namespace fs = std::filesystem;

// Shared by the extraction tests. The quoted device holds a comma that must not split the value,
// and the empty symptoms must come out as no value.
const std::vector<std::string> header{
    "Name,\"Jana\"",
    "Recorded Date,2026-05-01 10:00:00 +0200",
    "Classification,Sinus Rhythm",
    "Symptoms,",
    "Device,\"Watch7,1\"",
    "Sample Rate,512 hertz",
};

// Taking only what follows the last slash keeps a recording from choosing its folder. Names that
// are empty, "." or "..", or that hold a NUL byte, give no name at all.
TEST(HealthECG, KeepsOnlyTheLastNameOfAnEntry) {
    const struct {
        // The entry with a NUL is built with an explicit length, as a plain literal would end at
        // that byte and test a harmless name.
        std::string entry;
        std::optional<std::string> name;
    } cases[] = {
        {"apple_health_export/electrocardiograms/ecg_2026-05-01.csv", "ecg_2026-05-01.csv"},
        {"apple_health_export/electrocardiograms/../x.csv", "x.csv"},
        {"apple_health_export/electrocardiograms/..", std::nullopt},
        {"apple_health_export/electrocardiograms/.", std::nullopt},
        {"apple_health_export/electrocardiograms/", std::nullopt},
        {std::string("apple_health_export/electrocardiograms/a\0b.csv", 45), std::nullopt},
        {"plain.csv", "plain.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(ecgFileName(c.entry), c.name) << c.entry;
}

TEST(HealthECG, CopiesRecordingsIntoTheECGFolderOnly) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    test::HealthExport data;
    const std::string prefix = "apple_health_export/electrocardiograms/";
    // Three of these five are extracted: the two climbing paths shrink to escape.csv and
    // outside.csv, ".." leaves no name, and other.csv lies outside the recordings' folder.
    data.entries = {
        {prefix + "ecg_1.csv", test::ecgCSV(header, {"1,5", "2"})},
        {prefix + "../escape.csv", test::ecgCSV({"Sample Rate,0"}, {"1"})},
        {prefix + "deep/../../../../outside.csv", test::ecgCSV({}, {"1"})},
        {prefix + "..", "dots"},
        {"apple_health_export/other.csv", "not a recording"},
    };
    data.write(medical / "export.zip");
    // Already in the folder and absent from the archive, yet expected in the result: the list
    // covers what the folder holds, not just what this import brought.
    test::put(ecgFolder(paths) / "earlier.csv", test::ecgCSV({"Classification,"}, {"3"}));

    // In the order of their names, whatever order the folder lists them in.
    const std::vector<ECG> records = extractECGs(ZipArchive(medical / "export.zip"), paths, {});
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].file, "earlier.csv");
    // The date gains its T and the colon in its offset, and the path is relative to the medical
    // folder.
    EXPECT_EQ(records[1], (ECG{"ecg_1.csv", "2026-05-01T10:00:00+02:00", "Sinus Rhythm", std::nullopt, 512, "Watch7,1",
                               "Zelt/Data/apple-health/ecg/ecg_1.csv"}));
    EXPECT_EQ(records[2].file, "escape.csv");
    EXPECT_EQ(records[2].sampleRate, std::nullopt);  // a rate of 0 is no rate
    EXPECT_EQ(records[3].file, "outside.csv");

    // Nothing landed anywhere else.
    std::vector<std::string> files;
    // The walk starts at the top, since a climbing path joined unchanged to the ECG folder would
    // still land inside it: ecg/../escape.csv would show up in apple-health, and outside.csv
    // directly in Zelt.
    for (const auto& entry : fs::recursive_directory_iterator(medical.path())) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), medical.path()).string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Zelt/Data/apple-health/ecg/earlier.csv",
                                               "Zelt/Data/apple-health/ecg/ecg_1.csv",
                                               "Zelt/Data/apple-health/ecg/escape.csv",
                                               "Zelt/Data/apple-health/ecg/outside.csv", "export.zip"}));
}

// A recording whose bytes in the export do not read (damaged in the archive) is left out, and
// the log names it: the list is not taken for all of the export's recordings.
TEST(HealthECG, ARecordingThatDoesNotReadIsLeftOutAndNamed) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    test::HealthExport data;
    std::vector<std::string> samples;
    // The running number makes each line different, so the entry stays large enough to damage in
    // its middle even when compressed.
    for (int i = 0; i < 4000; ++i) samples.push_back(std::to_string(i * 7919 % 1000) + "," + std::to_string(i));
    const std::string prefix = "apple_health_export/electrocardiograms/";
    data.entries = {{prefix + "ecg_1.csv", test::ecgCSV(header, {"1"})},
                    {prefix + "ecg_2.csv", test::ecgCSV(header, samples)}};
    data.write(medical / "export.zip");
    // One byte in the middle of the second recording's stored bytes changed.
    std::string zip = readFile(medical / "export.zip").value();
    // In a zip the local entries come before the central directory, so the first match is the name
    // in the entry's own header.
    const std::size_t name = zip.find(prefix + "ecg_2.csv");
    ASSERT_NE(name, std::string::npos);
    // Reads a 16-bit little-endian zip field. The cast to unsigned char keeps bytes from 0x80 up
    // from being sign-extended into the higher bits.
    const auto field = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    const std::size_t header = name - 30;  // the entry's local header
    // The compressed size is 32 bits wide at offset 18, joined here from two halves; the shift
    // binds tighter than the "|".
    const std::size_t stored = field(header + 18) | field(header + 20) << 16;
    // The entry's bytes follow its name and extra field, whose lengths stand at offsets 26 and 28.
    const std::size_t bytes = name + field(header + 26) + field(header + 28);
    // A header may carry a size of 0 when the size is written after the data; the change would
    // then hit the wrong byte, so the test stops here.
    ASSERT_GT(stored, 100U);
    // XOR with a nonzero value is sure to change the byte, and the archive's length and headers
    // stay as they were.
    zip[bytes + stored / 2] = static_cast<char>(zip[bytes + stored / 2] ^ 0x5A);
    test::put(medical / "export.zip", zip);

    test::LogCapture log;
    const std::vector<ECG> records = extractECGs(ZipArchive(medical / "export.zip"), paths, {});
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].file, "ecg_1.csv");
    EXPECT_EQ(log.shownLines(), std::vector<std::string>{leftOutRecording("ecg_2.csv")});
}

// A write cut off by a kill leaves its temporary beside the recordings; the next import
// removes such leftovers of its own naming, and nothing else.
TEST(HealthECG, RemovesStaleTemporariesOfCutOffWrites) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    test::HealthExport data;
    data.entries = {{"apple_health_export/electrocardiograms/ecg_1.csv", test::ecgCSV(header, {"1"})}};
    data.write(medical / "export.zip");
    const fs::path folder = ecgFolder(paths);
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // A leftover is a dot, the recording's name and six more characters. The others each miss one
    // condition: fresh1 is too young, ecg.csv.Ab12Cd has no leading dot, and Ab12C is one
    // character short.
    for (const char* name : {".ecg_1.csv.Ab12Cd", ".ecg_2.csv.x9Y8z7", ".ecg_3.csv.fresh1", "notes.txt", "ecg.csv.Ab12Cd",
                             ".ecg_4.csv.Ab12C"}) {
        test::put(folder / name, "partial");
        if (std::string_view(name) != ".ecg_3.csv.fresh1") fs::last_write_time(folder / name, hourAgo);
    }
    // Right name and old enough, but a folder, so it must stay. Its time is set after its
    // creation, which would otherwise leave it young.
    fs::create_directory(folder / ".folder.csv.Ab12Cd");
    fs::last_write_time(folder / ".folder.csv.Ab12Cd", hourAgo);

    EXPECT_EQ(extractECGs(ZipArchive(medical / "export.zip"), paths, {}).size(), 1u);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // A young temporary may belong to a write under way.
    EXPECT_EQ(left, (std::vector<std::string>{".ecg_3.csv.fresh1", ".ecg_4.csv.Ab12C", ".folder.csv.Ab12Cd",
                                              "ecg.csv.Ab12Cd", "ecg_1.csv", "notes.txt"}));
}

TEST(HealthECG, ReadsHeadersAndSamples) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    const struct {
        std::vector<std::string> header;
        // What the header itself gives, against the rate the samples end up with: a rate that is
        // missing, unreadable, not finite or not above 0 is none in the record and 512 for the
        // samples.
        std::optional<double> headerRate;
        double rate;
    } cases[] = {
        {{"Sample Rate,512 hertz"}, 512, 512},
        {{"Sample Rate,\"250.5 hertz\""}, 250.5, 250.5},
        {{"Sample Rate,0 hertz"}, std::nullopt, 512},
        {{"Sample Rate,-300"}, std::nullopt, 512},
        {{"Sample Rate,nan"}, std::nullopt, 512},
        {{"Sample Rate,inf hertz"}, std::nullopt, 512},
        {{"Sample Rate,fast"}, std::nullopt, 512},
        {{"Device,"}, std::nullopt, 512},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "ecg.csv";
        // A decimal comma is read like a point. Lines that are empty, not numbers or not finite
        // are dropped rather than turned into 0, so six lines leave two samples.
        test::writeBytes(file, test::ecgCSV(c.header, {"-12,5", "", "x", "nan", "-inf", "3.25"}));
        const auto record = readECGHeader(file, paths);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->sampleRate, c.headerRate) << c.header[0];
        EXPECT_EQ(ecgSamples(file), (ECGSamples{{-12.5, 3.25}, c.rate})) << c.header[0];
    }
    test::writeBytes(dir / "ecg.csv", test::ecgCSV({"Device,", "Classification,", "Symptoms,\" \""}, {}));
    const auto empty = readECGHeader(dir / "ecg.csv", paths);
    // An empty device stays an empty text, unlike an empty classification or blank symptoms, which
    // count as absent.
    EXPECT_EQ(empty->device, "");
    EXPECT_EQ(empty->classification, std::nullopt);
    EXPECT_EQ(empty->symptoms, std::nullopt);
    EXPECT_EQ(empty->recorded, std::nullopt);

    // Only the first 20 lines of a header are read.
    std::vector<std::string> longHeader(20, "Note,x");
    longHeader.push_back("Device,late");
    test::writeBytes(dir / "ecg.csv", test::ecgCSV(longHeader, {}));
    EXPECT_EQ(readECGHeader(dir / "ecg.csv", paths)->device, std::nullopt);

    EXPECT_EQ(readECGHeader(dir / "missing.csv", paths), std::nullopt);
    // A missing file gives no samples and the fallback rate instead of an error.
    EXPECT_EQ(ecgSamples(dir / "missing.csv"), (ECGSamples{{}, 512}));
}

}  // namespace
}  // namespace zelt::health
