// zelt-sample-library FOLDER: writes the sample library into FOLDER (replacing it) and prints
// what it holds.

#include <QGuiApplication>
#include <QHashSeed>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>

#include "tools/sample-library/SampleLibrary.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zelt-sample-library FOLDER\n";
        return 2;
    }
    // Days and times come out the same wherever the library is made.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's hashes otherwise change order from run to run, and with it the order of fonts in a PDF.
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication app(argc, argv);
    try {
        const bool verbose = std::getenv("ZELT_SAMPLE_VERBOSE") != nullptr;
        const zelt::sample::Counts counts = zelt::sample::generate(argv[1], [verbose](const std::string& text) {
            if (verbose) std::cout << text << "\n";
        });
        std::cout << "Sample library: " << counts.documents << " documents (" << counts.processed << " processed), "
                  << counts.pages << " pages, " << counts.observations << " results from documents, "
                  << counts.manualMeasurements << " logged measurements, " << counts.healthSamples
                  << " health samples, " << counts.studies << " imaging studies (" << counts.images << " images)\n";
    } catch (const std::exception& error) {
        std::cerr << "zelt-sample-library: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
