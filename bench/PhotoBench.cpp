// Photos and scans as documents show them: a 24 MP JPEG, a 12 MP PNG and a 12 MP HEIC, each
// opened and turned into the page that page preparation keeps (ImageFile::thumbnail at 2048
// pixels on the long side) and into the picture the image canvas shows on a 2560 × 1440 screen
// (ImageFile::screenImage at 2560), `--runs` times each (7). Prints, for every picture and path,
// the median wall time with the lowest and highest and the median processor time (all threads
// of the process), in milliseconds.
//
// The pictures are generated into `--dir` unless they are there already (the HEIC takes about
// a minute to encode), so that runs of two builds can share them; without `--dir` into a
// temporary folder that is removed at the end.
//
//   zelt_photo_bench [--dir FOLDER] [--runs N] [--only jpg|png|heic]

#include <vips/vips.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZeltCore/platform/VipsRuntime.hpp"
#include "ZeltCore/processing/ImageFile.hpp"

namespace fs = std::filesystem;
using zelt::ImageFile;

namespace {

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A photo-like picture: smooth gradients with fine detail, so that it compresses as photos do.
void writePhoto(const fs::path& file, int width, int height) {
    if (fs::exists(file)) return;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int detail = ((x * 7 + y * 13) ^ (x / 3 + y)) & 31;
            *p++ = static_cast<std::uint8_t>((x * 255 / width + detail) & 255);
            *p++ = static_cast<std::uint8_t>((y * 255 / height + detail) & 255);
            *p++ = static_cast<std::uint8_t>((x + y) / 40 & 255);
        }
    }
    VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    if (!image) throw std::runtime_error(vips_error_buffer());
    image->Type = VIPS_INTERPRETATION_sRGB;
    const fs::path partial = file.string() + ".part" + file.extension().string();
    const int failed = vips_image_write_to_file(image, partial.c_str(), nullptr);
    g_object_unref(image);
    if (failed) throw std::runtime_error("cannot write " + file.string() + ": " + vips_error_buffer());
    fs::rename(partial, file);
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* what, const fs::path& file, const Figures& figures) {
    std::printf("%-10s %-16s median %8.1f ms (lowest %8.1f, highest %8.1f), cpu %8.1f ms\n", what,
                file.filename().c_str(), median(figures.wall) * 1e3,
                *std::min_element(figures.wall.begin(), figures.wall.end()) * 1e3,
                *std::max_element(figures.wall.begin(), figures.wall.end()) * 1e3, median(figures.cpu) * 1e3);
    std::fflush(stdout);
}

Figures timed(int runs, const std::function<bool()>& work) {
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        const double cpu = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!work()) throw std::runtime_error("no picture");
        figures.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        figures.cpu.push_back(processSeconds() - cpu);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder;
    int runs = 7;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--dir") == 0) folder = argv[i + 1];
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    }
    const bool temporary = folder.empty();
    if (temporary) folder = fs::temp_directory_path() / ("zelt-photo-bench-" + std::to_string(::getpid()));
    try {
        if (!zelt::vips::ready()) throw std::runtime_error("libvips did not start");
        fs::create_directories(folder);
        const std::vector<std::pair<fs::path, std::pair<int, int>>> photos = {
            {folder / "photo-24mp.jpg", {6000, 4000}},
            {folder / "photo-12mp.png", {4000, 3000}},
            {folder / "photo-12mp.heic", {4000, 3000}},
        };
        for (const auto& [file, size] : photos) {
            if (!only.empty() && file.extension() != "." + only) continue;
            writePhoto(file, size.first, size.second);
            print("page", file, timed(runs, [&] { return ImageFile::open(file)->thumbnail(0, 2048).has_value(); }));
            print("screen", file, timed(runs, [&] { return ImageFile::open(file)->screenImage(0, 2560).has_value(); }));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelt_photo_bench: %s\n", error.what());
        if (temporary) fs::remove_all(folder);
        return 1;
    }
    if (temporary) fs::remove_all(folder);
    return 0;
}
