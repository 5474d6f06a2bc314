/*
 * Draws the pictures that lie beside the DICOM files: 24 lung-window slices of the chest phantom
 * and a mirrored knee, each folder with a JSON list of its PNGs. Pixels are computed from
 * chestPhantom and kneePhantom and not read back from the DICOM files. The knee's list also names
 * the left picture, which writeImaging draws, and the knee block does not create its folder, so
 * writeImaging has to run first.
 */
#include "tools/sample-library/SampleImageExports.hpp"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tools/sample-library/SampleDrawing.hpp"
#include "tools/sample-library/SampleImaging.hpp"

namespace zelt::sample {

namespace {

struct Exported {
    std::string file;
    int width = 0;
    int height = 0;
    int centre = 0;
    int windowWidth = 0;
};

// The export's file, written the way the export tool writes it: one entry per picture.
std::string exportJSON(const std::vector<Exported>& pictures) {
    std::string json = "{\n  \"exporter\": \"disc-export 2.1\",\n  \"files\": [\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Exported& p = pictures[i];
        // File names go in unescaped, so they must hold no quote or backslash. The last entry gets
        // no comma, since JSON forbids one there.
        json += "    {\"file\": \"" + p.file + "\", \"dimensions\": [" + numbers::integer(p.width) + ", " +
                numbers::integer(p.height) + "], \"window_center\": " + numbers::integer(p.centre) +
                ", \"window_width\": " + numbers::integer(p.windowWidth) + "}" + (i + 1 < pictures.size() ? ",\n" : "\n");
    }
    return json + "  ]\n}\n";
}

}  // namespace

// Maps the window linearly to 0 to 255 and clamps what lies outside. Centre -400 and width 1200
// span -1000 to 200, so lung at -850 gives 0.125 * 255 = 31.9, rounded to 32, and bone at 700
// gives 255. The width must not be 0.
std::uint8_t windowed(double value, double centre, double width) {
    return static_cast<std::uint8_t>(std::lround(std::clamp((value - (centre - width / 2)) / width, 0.0, 1.0) * 255));
}

int writeImageExports(const std::filesystem::path& root) {
    int written = 0;
    {
        // The chest series at twice the DICOM's matrix, in the lung window.
        const std::filesystem::path folder = root / "CT hrudníka 2024" / "PNG" / "Axial 5 mm";
        std::filesystem::create_directories(folder);
        constexpr int slices = 24;
        constexpr int side = 256;
        // side * spacing has to stay 320 mm, the field writeImaging covers with 128 pixels of 2.5
        // mm, or the pictures stop matching the DICOM slices.
        constexpr double spacing = 1.25;
        constexpr int centre = -400;
        constexpr int width = 1200;
        std::vector<Exported> pictures;
        for (int s = 0; s < slices; ++s) {
            QImage slice(side, side, QImage::Format_Grayscale8);
            const double t = static_cast<double>(s) / (slices - 1);
            for (int r = 0; r < side; ++r) {
                uchar* line = slice.scanLine(r);
                for (int c = 0; c < side; ++c) {
                    const double hu = chestPhantom((c - side / 2 + 0.5) * spacing, (r - side / 2 + 0.5) * spacing, t);
                    line[c] = windowed(hu, centre, width);
                }
            }
            char name[20];
            std::snprintf(name, sizeof name, "IM%04d.png", s + 1);
            writePNG(folder / name, slice);
            pictures.push_back({name, side, side, centre, width});
            ++written;
        }
        writeFileAtomically(folder / "PNG-export.json", exportJSON(pictures));
    }
    {
        // The right knee, taken the same day: the left one mirrored, a little wider joint space.
        const std::filesystem::path folder = root / "RTG kolena 2019";
        constexpr int columns = 240;
        constexpr int rows = 320;
        QImage right(columns, rows, QImage::Format_Grayscale8);
        for (int r = 0; r < rows; ++r) {
            uchar* line = right.scanLine(r);
            const double y = r < 158 ? r - 2 : r > 160 ? r + 2 : r;
            for (int c = 0; c < columns; ++c) {
                // Column c reads phantom column 239 - c, so the fibula centred at 158 lands at 81.
                // The cast drops the fraction as writeImaging does for the left knee: 3000 gives
                // 186 in both.
                line[c] = static_cast<uchar>(std::clamp(kneePhantom(columns - 1 - c, y) / 4096.0 * 255.0, 0.0, 255.0));
            }
        }
        writePNG(folder / "RTG pravé koleno.png", right);
        ++written;
        writeFileAtomically(folder / "PNG-export.json",
                            exportJSON({{"RTG ľavé koleno.png", columns, rows, 2048, 4096},
                                        {"RTG pravé koleno.png", columns, rows, 2048, 4096}}));
    }
    return written;
}

}  // namespace zelt::sample
