// DICOM pixel decoding and windowing: pixels(), autoWindow() and image() of a 512 × 512
// 16-bit CT slice and a 3000 × 3000 radiograph in samples per second, and the decoding of a
// JPEG baseline frame and a JPEG 2000 frame beside `djpeg` and `opj_decompress` on the very
// same codestreams (the tools are timed as whole runs, process start included). A frame and
// its tool run alternately, 25 times each: the time shown is the median decode, and the
// counters the median tool run ("tool", milliseconds), the median of the pair-by-pair ratios of
// decode to tool ("ratio") with its lowest and highest, and the same of their processor times
// ("cpu_ratio").
//
// The DICOM viewer's paths, each with its goal as the counter "goal_ms": paging through a
// 300-slice 512 × 512 CT series (decode, automatic window, 8-bit picture, drawn scaled into a
// 900 × 900 area), listing a disc of 2,000 files into series (as the viewer does off the GUI
// thread); the window drag's render and the radiograph's background render are BM_CTImage
// and BM_RadiographImage.
//
//   zelt_dicom_bench [Google Benchmark arguments]
//
// The files are generated once in a temporary folder, which is removed at the end.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef ZELT_BENCH_WITH_QT
#include <QImage>
#include <QPainter>
#endif

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"
#include "ZeltCore/platform/ChildProcess.hpp"
#include "bench/Alternation.hpp"
#include "bench/BenchRun.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16)); }

// Explicit VR little endian elements; `longForm` for OB/OW (reserved bytes, 32-bit length).
std::string element(std::uint16_t group, std::uint16_t number, std::string_view vr, std::string_view value) {
    std::string bytes = le16(group) + le16(number) + std::string(vr);
    const bool longForm = vr == "OB" || vr == "OW";
    bytes += longForm ? le16(0) + le32(static_cast<std::uint32_t>(value.size()))
                      : le16(static_cast<std::uint16_t>(value.size()));
    return bytes + std::string(value);
}

struct Format {
    int rows;
    int columns;
    int bitsAllocated;
    int bitsStored;
    bool isSigned;
    std::string intercept;
};

// `leading`: elements of groups below 0028, in tag order.
std::string dicom(std::string syntax, const Format& f, const std::string& pixelElement, const std::string& leading = {}) {
    if (syntax.size() % 2) syntax += '\0';
    std::string bytes = std::string(128, '\0') + "DICM" + element(0x0002, 0x0010, "UI", syntax) + leading;
    const auto us = [](std::uint16_t number, int value) { return element(0x0028, number, "US", le16(static_cast<std::uint16_t>(value))); };
    bytes += us(0x0002, 1) + element(0x0028, 0x0004, "CS", "MONOCHROME2 ") + us(0x0010, f.rows) + us(0x0011, f.columns) +
             us(0x0100, f.bitsAllocated) + us(0x0101, f.bitsStored) + us(0x0103, f.isSigned ? 1 : 0);
    if (!f.intercept.empty()) bytes += element(0x0028, 0x1052, "DS", f.intercept) + element(0x0028, 0x1053, "DS", "1 ");
    return bytes + pixelElement;
}

std::string encapsulated(const std::string& fragment) {
    std::string padded = fragment;
    if (padded.size() % 2) padded += '\0';
    return le16(0x7FE0) + le16(0x0010) + "OB" + le16(0) + le32(0xFFFFFFFF) + le16(0xFFFE) + le16(0xE000) + le32(0) +
           le16(0xFFFE) + le16(0xE000) + le32(static_cast<std::uint32_t>(padded.size())) + padded + le16(0xFFFE) +
           le16(0xE0DD) + le32(0);
}

// A smooth picture with noise, so that compressed frames are of realistic size.
std::vector<std::uint16_t> picture(int width, int height, int maximum) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double dx = x - width / 2.0;
            const double dy = y - height / 2.0;
            const double body = (dx * dx + dy * dy) < (width * width / 5.0) ? 0.6 : 0.1;
            const int value = static_cast<int>(maximum * (body + 0.2 * x / width)) + static_cast<int>(noise >> 28);
            samples[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>(std::min(value, maximum));
        }
    }
    return samples;
}

std::string wordsOf(const std::vector<std::uint16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (const auto v : samples) bytes += le16(v);
    return bytes;
}

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PGM of 8 or 16 bits.
std::string pgm(int width, int height, const std::vector<std::uint16_t>& samples, int maximum) {
    std::string bytes = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + std::to_string(maximum) + "\n";
    for (const auto v : samples) {
        if (maximum > 255) bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    return bytes;
}

void runTool(const fs::path& program, const std::vector<std::string>& arguments) {
    const auto result = ChildProcess::run(program, arguments, {});
    if (result.outcome != ChildProcess::Outcome::exited || result.exitStatus != 0) {
        throw std::runtime_error(program.string() + " failed");
    }
}

// One run's wall time and the processor time it used (user and system).
struct Timing {
    double wall = 0;
    double cpu = 0;
};

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// A tool's whole run, timed from its start to its exit and nothing else (ChildProcess looks at
// a finished child only every few milliseconds, which would be counted against the tool), with
// the processor time the kernel counted for it.
Timing timedRun(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    Timing timing;
    timing.wall = bench::seconds([&] {
        if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return;
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    });
    posix_spawn_file_actions_destroy(&actions);
    if (pid == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(program.string() + " failed");
    timing.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return timing;
}

// This process's processor time so far, all its threads together.
double processTime() {
    timespec time{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

struct Files {
    fs::path folder;
    DICOMFile ct;
    DICOMFile radiograph;
    DICOMFile jpeg;
    DICOMFile j2k;
    fs::path jpegStream;
    fs::path j2kStream;
    fs::path djpeg;
    fs::path opjDecompress;

    ~Files() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

DICOMFile readBack(const fs::path& file) {
    auto parsed = DICOMFile::read(file);
    if (!parsed) throw std::runtime_error("cannot read " + file.string());
    return *parsed;
}

Files& files() {
    static Files made = [] {
        Files f;
        f.folder = fs::temp_directory_path() / ("zelt-dicom-bench-" + std::to_string(::getpid()));
        fs::create_directories(f.folder);
        f.djpeg = ChildProcess::findOnPath("djpeg");
        f.opjDecompress = ChildProcess::findOnPath("opj_decompress");
        const fs::path cjpeg = ChildProcess::findOnPath("cjpeg");
        const fs::path opjCompress = ChildProcess::findOnPath("opj_compress");
        if (f.djpeg.empty() || f.opjDecompress.empty() || cjpeg.empty() || opjCompress.empty()) {
            throw std::runtime_error("install libjpeg-turbo-progs and libopenjp2-tools");
        }

        // CT: signed 12 bits in 16, rescaled to Hounsfield units.
        std::vector<std::uint16_t> ct = picture(512, 512, 3000);
        for (auto& v : ct) v = static_cast<std::uint16_t>(static_cast<std::int16_t>(v - 1000));
        const Format ctFormat{512, 512, 16, 12, true, "-1024 "};
        write(f.folder / "ct", dicom("1.2.840.10008.1.2.1", ctFormat, element(0x7FE0, 0x0010, "OW", wordsOf(ct))));
        f.ct = readBack(f.folder / "ct");

        // Radiograph: unsigned 12 bits stored in 16.
        const std::vector<std::uint16_t> xray = picture(3000, 3000, 4095);
        write(f.folder / "xray", dicom("1.2.840.10008.1.2.1", {3000, 3000, 16, 12, false, ""},
                                       element(0x7FE0, 0x0010, "OW", wordsOf(xray))));
        f.radiograph = readBack(f.folder / "xray");

        // JPEG baseline: the radiograph in 8 bits; JPEG 2000: the CT slice in 12 bits, lossless.
        std::vector<std::uint16_t> xray8(xray.size());
        for (std::size_t i = 0; i < xray.size(); ++i) xray8[i] = static_cast<std::uint16_t>(xray[i] >> 4);
        write(f.folder / "xray.pgm", pgm(3000, 3000, xray8, 255));
        f.jpegStream = f.folder / "xray.jpg";
        runTool(cjpeg, {"-grayscale", "-quality", "90", "-outfile", f.jpegStream.string(), (f.folder / "xray.pgm").string()});
        write(f.folder / "jpeg", dicom("1.2.840.10008.1.2.4.50", {3000, 3000, 8, 8, false, ""}, encapsulated(readAll(f.jpegStream))));
        f.jpeg = readBack(f.folder / "jpeg");

        std::vector<std::uint16_t> ct12 = picture(512, 512, 4095);
        write(f.folder / "ct.pgm", pgm(512, 512, ct12, 4095));
        f.j2kStream = f.folder / "ct.j2k";
        runTool(opjCompress, {"-i", (f.folder / "ct.pgm").string(), "-o", f.j2kStream.string()});
        write(f.folder / "j2k", dicom("1.2.840.10008.1.2.4.90", {512, 512, 16, 12, false, ""}, encapsulated(readAll(f.j2kStream))));
        f.j2k = readBack(f.folder / "j2k");
        return f;
    }();
    return made;
}

void samplesPerSecond(benchmark::State& state, const DICOMFile& file) {
    state.SetItemsProcessed(state.iterations() * file.rows() * file.columns());
}

void pixels(benchmark::State& state, const DICOMFile& file) {
    for (auto _ : state) benchmark::DoNotOptimize(file.pixels(0));
    samplesPerSecond(state, file);
}

void autoWindow(benchmark::State& state, const DICOMFile& file) {
    const DICOMPixels frame = file.pixels(0);
    for (auto _ : state) benchmark::DoNotOptimize(frame.autoWindow());
    samplesPerSecond(state, file);
}

void image(benchmark::State& state, const DICOMFile& file) {
    const DICOMPixels frame = file.pixels(0);
    const auto window = frame.autoWindow();
    for (auto _ : state) benchmark::DoNotOptimize(frame.image(window.center, window.width, false));
    samplesPerSecond(state, file);
}

// A disc of `count` CT slices of one series, `side` pixels square, under the bench folder,
// written once per count.
fs::path ctDisc(int count, int side) {
    const fs::path disc = files().folder / ("disc-" + std::to_string(count));
    if (fs::exists(disc / "done")) return disc;
    fs::create_directories(disc);
    std::vector<std::uint16_t> ct = picture(side, side, 3000);
    for (auto& v : ct) v = static_cast<std::uint16_t>(static_cast<std::int16_t>(v - 1000));
    const std::string pixels = element(0x7FE0, 0x0010, "OW", wordsOf(ct));
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() % 2) number += ' ';
        const std::string leading = element(0x0008, 0x0060, "CS", "CT") +
                                    element(0x0020, 0x000E, "UI", "1.2.3.4") + element(0x0020, 0x0013, "IS", number);
        char name[16];
        std::snprintf(name, sizeof name, "IM%04d", i + 1);
        write(disc / name, dicom("1.2.840.10008.1.2.1", {side, side, 16, 12, true, "-1024 "}, pixels, leading));
    }
    write(disc / "done", "");
    return disc;
}

// One page of the viewer: decode, automatic window, the 8-bit picture, and (with Qt) its draw
// scaled into the image area.
void showPage(const DICOMFile& file) {
    const DICOMPixels frame = file.pixels(0);
    const auto window = frame.autoWindow();
    const auto grey = frame.image(window.center, window.width, false);
    if (!grey) throw std::runtime_error("no picture");
#ifdef ZELT_BENCH_WITH_QT
    QImage picture(grey->width, grey->height, QImage::Format_Grayscale8);
    for (int y = 0; y < grey->height; ++y)
        std::memcpy(picture.scanLine(y), grey->pixels.data() + std::size_t(y) * std::size_t(grey->width),
                    std::size_t(grey->width));
    static QImage area(900, 900, QImage::Format_RGB32);
    QPainter painter(&area);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, 900, 900), picture);
#endif
    benchmark::DoNotOptimize(grey);
}

void BM_CTSeriesPaging(benchmark::State& state) {
    const auto series = DICOMFile::series(ctDisc(300, 512));
    if (series.size() != 1 || series.front().files.size() != 300) throw std::runtime_error("the disc lists wrongly");
    const auto& pages = series.front().files;
    std::size_t next = 0;
    for (auto _ : state) showPage(pages[next++ % pages.size()]);
    state.counters["goal_ms"] = 15;
}

// The viewer's listing of a 2,000-file disc, which it runs off the GUI thread. Listing reads
// the headers only (files are mapped, the walk stops at the pixel data), so small slices
// stand for full ones and spare the disk a gigabyte.
void BM_ListDisc2000(benchmark::State& state) {
    const fs::path disc = ctDisc(2000, 64);
    for (auto _ : state) benchmark::DoNotOptimize(DICOMFile::series(disc));
    state.counters["goal_ms"] = 2000;
}

void BM_CTPixels(benchmark::State& state) { pixels(state, files().ct); }
void BM_CTAutoWindow(benchmark::State& state) { autoWindow(state, files().ct); }
void BM_CTImage(benchmark::State& state) { image(state, files().ct); }
void BM_RadiographPixels(benchmark::State& state) { pixels(state, files().radiograph); }
void BM_RadiographAutoWindow(benchmark::State& state) { autoWindow(state, files().radiograph); }
void BM_RadiographImage(benchmark::State& state) { image(state, files().radiograph); }

// Enough pairs for a steady median of runs this short.
constexpr int framePairs = 25;

void besideTool(benchmark::State& state, const DICOMFile& file, const std::function<Timing()>& tool) {
    bench::Pairs times;
    // Processor times as well: on a loaded machine they swing far less than wall times.
    bench::Pairs cpu;
    for (auto _ : state) {
        times = bench::alternate(
            framePairs,
            [&] {
                const double start = processTime();
                const double wall = bench::seconds([&] { benchmark::DoNotOptimize(file.pixels(0)); });
                cpu.a.push_back(processTime() - start);
                return wall;
            },
            [&] {
                const Timing run = tool();
                cpu.b.push_back(run.cpu);
                return run.wall;
            });
        state.SetIterationTime(bench::spreadOf(times.a).median);
    }
    const bench::Spread ratio = bench::spreadOf(times.ratios());
    const bench::Spread cpuRatio = bench::spreadOf(cpu.ratios());
    state.counters["tool"] = benchmark::Counter(bench::spreadOf(times.b).median * 1e3);
    state.counters["ratio"] = ratio.median;
    state.counters["ratio_lowest"] = ratio.lowest;
    state.counters["ratio_highest"] = ratio.highest;
    state.counters["cpu_ratio"] = cpuRatio.median;
    state.counters["cpu_ratio_lowest"] = cpuRatio.lowest;
    state.counters["cpu_ratio_highest"] = cpuRatio.highest;
}

void BM_JPEGFrame_beside_djpeg(benchmark::State& state) {
    const Files& f = files();
    besideTool(state, f.jpeg, [&] { return timedRun(f.djpeg, {"-outfile", "/dev/null", f.jpegStream.string()}); });
}

void BM_JPEG2000Frame_beside_opj_decompress(benchmark::State& state) {
    const Files& f = files();
    const std::string out = (f.folder / "out.pgm").string();
    besideTool(state, f.j2k,
               [&] { return timedRun(f.opjDecompress, {"-quiet", "-i", f.j2kStream.string(), "-o", out}); });
}

}  // namespace

BENCHMARK(BM_CTSeriesPaging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDisc2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CTPixels);
BENCHMARK(BM_CTAutoWindow);
BENCHMARK(BM_CTImage);
BENCHMARK(BM_RadiographPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiographAutoWindow);
BENCHMARK(BM_RadiographImage)->Unit(benchmark::kMillisecond);
// The time column is the median decode; the "tool" counter is in milliseconds.
BENCHMARK(BM_JPEGFrame_beside_djpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_JPEG2000Frame_beside_opj_decompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
