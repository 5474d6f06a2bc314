/*
 * Builds two DICOM studies in memory and writes them to disk: 24 CT slices computed from a chest
 * phantom and one knee radiograph. writeImaging fills an Image with identifiers, geometry and
 * stored pixel values, file() turns it into the bytes of a complete DICOM file, and the result is
 * written atomically below the folder that holds the DICOMDIR. The phantoms are plain functions of
 * position, so the PNG export can sample them at another resolution through chestPhantom and
 * kneePhantom.
 */
#include "tools/sample-library/SampleImaging.hpp"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tools/sample-library/SampleDrawing.hpp"

namespace zelt::sample {

namespace {

namespace dicom = test::dicom;

// UIDs under a root reserved for examples, so they never clash with real equipment.
const std::string uidRoot = "2.25.4242.7906";

// Texts stay ASCII: the readers take DICOM text as Latin-1, which has no Slovak letters (the
// equipment of many hospitals writes names without diacritics for the same reason).
// An explicit-VR element padded to even length as the standard asks (UIDs with NUL, texts
// with a space).
std::string element(std::uint16_t group, std::uint16_t number, std::string_view vr, std::string value) {
    // "CHEST" has five characters and becomes six with a trailing space; the 25 characters of the
    // CT storage class get a NUL. Binary values skip this step and go to explicitElement directly.
    if (value.size() % 2 == 1) value += (vr == "UI" ? '\0' : ' ');
    return dicom::explicitElement(group, number, vr, value);
}
std::string us(std::uint16_t group, std::uint16_t number, std::uint16_t value) {
    return dicom::explicitElement(group, number, "US", dicom::le16(value));
}

// writeImaging brace-initialises the eleven strings by position, so their order here must match
// its two lists. As all are strings, a swapped pair would still compile.
struct Image {
    std::string modality, sopClass, studyUID, seriesUID, instanceUID, studyDate, studyTime, studyDescription,
        seriesDescription, bodyPart, institution;
    int seriesNumber = 1;
    int instance = 1;
    int rows = 0;
    int columns = 0;
    double spacing = 1;
    double z = 0;
    // Row by row from the top left, rows * columns values; file() does not check the count.
    std::vector<std::uint16_t> pixels;  // stored values; rescale intercept -1024 for CT
};

// Serialises one image: the meta group, then the data set with its tags in ascending order, as
// DICOM demands. The CT-only elements are therefore added at their places in the sequence and not
// in one block.
std::string file(const Image& image) {
    std::string meta;
    {
        // The file meta group with the storage class and instance of this image.
        std::string body = dicom::explicitElement(0x0002, 0x0001, "OB", std::string("\0\1", 2)) +
                           element(0x0002, 0x0002, "UI", image.sopClass) +
                           element(0x0002, 0x0003, "UI", image.instanceUID) +
                           element(0x0002, 0x0010, "UI", std::string(dicom::explicitLittleEndian)) +
                           element(0x0002, 0x0012, "UI", uidRoot + ".1");
        // The group length counts the bytes after its own element, so body has to be complete
        // before it is measured.
        meta = dicom::explicitElement(0x0002, 0x0000, "UL", dicom::le32(static_cast<std::uint32_t>(body.size()))) + body;
    }
    std::string pixels;
    pixels.reserve(image.pixels.size() * 2);
    for (std::uint16_t v : image.pixels) pixels += dicom::le16(v);
    const bool ct = image.modality == "CT";
    std::string set = element(0x0008, 0x0008, "CS", ct ? "ORIGINAL\\PRIMARY\\AXIAL" : "ORIGINAL\\PRIMARY") +
                      element(0x0008, 0x0016, "UI", image.sopClass) + element(0x0008, 0x0018, "UI", image.instanceUID) +
                      element(0x0008, 0x0020, "DA", image.studyDate) + element(0x0008, 0x0030, "TM", image.studyTime) +
                      element(0x0008, 0x0060, "CS", image.modality) +
                      element(0x0008, 0x0070, "LO", "Zelt synthetic phantom") +
                      element(0x0008, 0x0080, "LO", image.institution) +
                      element(0x0008, 0x1030, "LO", image.studyDescription) +
                      element(0x0008, 0x103E, "LO", image.seriesDescription) +
                      element(0x0010, 0x0010, "PN", "Hrebenar^Tomas") + element(0x0010, 0x0020, "LO", "7906140000") +
                      element(0x0010, 0x0030, "DA", "19790614") + element(0x0010, 0x0040, "CS", "M") +
                      element(0x0018, 0x0015, "CS", image.bodyPart);
    // Slice thickness in mm; it has to equal the step of z in writeImaging.
    if (ct) set += element(0x0018, 0x0050, "DS", "5");
    set += element(0x0020, 0x000D, "UI", image.studyUID) + element(0x0020, 0x000E, "UI", image.seriesUID) +
           element(0x0020, 0x0011, "IS", numbers::integer(image.seriesNumber)) +
           element(0x0020, 0x0013, "IS", numbers::integer(image.instance));
    // The orientation says that rows run towards the patient's left and columns towards the back,
    // which fits a phantom with its sternum at negative y and its vertebra at positive y.
    if (ct) {
        set += element(0x0020, 0x0032, "DS", "-160\\-160\\" + numbers::shortest(image.z)) +
               element(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
    }
    // One unsigned grey sample per pixel, 12 bits stored in 16, so stored values must stay within
    // 0 to 4095. The phantoms reach 3000 for the knee and 900 + 1024 = 1924 for the chest.
    set += us(0x0028, 0x0002, 1) + element(0x0028, 0x0004, "CS", "MONOCHROME2") +
           us(0x0028, 0x0010, static_cast<std::uint16_t>(image.rows)) +
           us(0x0028, 0x0011, static_cast<std::uint16_t>(image.columns)) +
           element(0x0028, 0x0030, "DS", numbers::shortest(image.spacing) + "\\" + numbers::shortest(image.spacing)) +
           us(0x0028, 0x0100, 16) + us(0x0028, 0x0101, 12) + us(0x0028, 0x0102, 11) + us(0x0028, 0x0103, 0);
    // Stored value * 1 - 1024 gives Hounsfield units and undoes the + 1024 in writeImaging, so the
    // two must change together. The knee has no rescale, and its window spans the whole 12-bit
    // range.
    if (ct) {
        set += element(0x0028, 0x1050, "DS", "-600") + element(0x0028, 0x1051, "DS", "1500") +
               element(0x0028, 0x1052, "DS", "-1024") + element(0x0028, 0x1053, "DS", "1");
    } else {
        set += element(0x0028, 0x1050, "DS", "2048") + element(0x0028, 0x1051, "DS", "4096");
    }
    set += dicom::explicitElement(0x7FE0, 0x0010, "OW", pixels);
    return dicom::part10(meta, set);
}

// A DICOMDIR naming the file set; the study index only needs it to be there.
std::string dicomdir() {
    // The length 2 is passed because the literal starts with a NUL, at which a plain conversion to
    // string would stop.
    std::string body = dicom::explicitElement(0x0002, 0x0001, "OB", std::string("\0\1", 2)) +
                       element(0x0002, 0x0002, "UI", "1.2.840.10008.1.3.10") +
                       element(0x0002, 0x0003, "UI", uidRoot + ".99") +
                       element(0x0002, 0x0010, "UI", std::string(dicom::explicitLittleEndian));
    const std::string meta =
        dicom::explicitElement(0x0002, 0x0000, "UL", dicom::le32(static_cast<std::uint32_t>(body.size()))) + body;
    return dicom::part10(meta, element(0x0004, 0x1130, "CS", "ZELT SAMPLE"));
}

// Tests for the ellipse around (cx, cy) with radii rx and ry, edge included. Neither radius may be
// 0.
bool inside(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// Hounsfield units of the phantom at (x, y) in millimetres from the centre, at height t in [0, 1].
double chest(double x, double y, double t) {
    if (!inside(x, y, 0, 5, 150, 105)) return -1000;              // air
    double hu = inside(x, y, 0, 5, 140, 95) ? 40 : -100;          // muscle inside a fat rim
    // The factor runs from 0.75 at both ends to 1 at t = 0.5, so each lung's radii grow from 36 x
    // 52.5 mm to 48 x 70 mm and shrink again.
    const double lung = 0.75 + 0.25 * std::sin(t * 3.14159);       // lungs widest mid-series
    if (inside(x, y, -62, 0, 48 * lung, 70 * lung) || inside(x, y, 62, 0, 48 * lung, 70 * lung)) hu = -850;
    // With 24 slices the first one past 0.3 is s = 7 (7 / 23 = 0.304); from there the heart
    // narrows towards the end of the series.
    if (t > 0.3 && inside(x, y, 18, 18, 42 * (1 - t * 0.4), 36)) hu = 45;  // heart
    if (inside(x, y, 0, 72, 16, 14)) hu = 700;                     // vertebra
    if (inside(x, y, 0, 72, 8, 7)) hu = 60;                        // spinal canal
    if (inside(x, y, 0, -80, 12, 8)) hu = 500;                     // sternum
    if (inside(x, y, 56, 8, 3, 3)) hu = 900;                       // the granuloma
    return hu;
}

// Stored value of a knee radiograph at (x, y) in pixels of 240 x 320.
double knee(double x, double y) {
    double v = 300;
    if (std::abs(x - 120) < 78) v = 1400;                          // soft tissue
    // The shaft reaches 34 pixels to each side and flares below row 100: at y = 149 it reaches 34
    // + 49 * 0.8 = 73.2, still within the 78 of soft tissue. The tibia flares the opposite way,
    // and rows 150 to 166 between the two bones form the joint space.
    const bool femur = y < 150 && std::abs(x - 120) < 34 + std::max(0.0, (y - 100) * 0.8);
    const bool tibia = y > 166 && std::abs(x - 120) < 36 + std::max(0.0, (200 - y) * 0.7);
    if (femur || tibia) v = 3000;
    if (femur && std::abs(x - 120) < 18 && y < 110) v = 2500;      // marrow
    if (inside(x, y, 158, 176, 12, 30)) v = 2900;                 // fibula head
    return v;
}

}  // namespace

// The phantoms themselves are local to this file; these two wrappers let SampleImageExports draw
// from the same shapes.
double chestPhantom(double x, double y, double t) { return chest(x, y, t); }
double kneePhantom(double x, double y) { return knee(x, y); }

// Counts DICOM images only, 25 in 2 studies; neither the DICOMDIR files nor the knee's PNG copy
// add to the result.
ImagingCounts writeImaging(const std::filesystem::path& root) {
    ImagingCounts counts;
    {
        const std::filesystem::path disc = root / "CT hrudníka 2024";
        // The disc's DICOM files sit in a folder of their own, so that the pictures exported
        // beside it (SampleImageExports) count as the study's stacks.
        const std::filesystem::path cd = disc / "CD";
        std::filesystem::create_directories(cd / "DICOM" / "S0002");
        writeFileAtomically(cd / "DICOMDIR", dicomdir());
        constexpr int slices = 24;
        constexpr int side = 128;
        for (int s = 0; s < slices; ++s) {
            // A new Image for each slice, so pixels starts empty. The shared study and series UIDs
            // tie the slices into one series, while the instance UID must differ for each file.
            Image image{"CT", "1.2.840.10008.5.1.4.1.1.2", uidRoot + ".2024.1", uidRoot + ".2024.1.2",
                        uidRoot + ".2024.1.2." + numbers::integer(s + 1), "20240318", "101500",
                        "CT hrudnika nizkodavkove", "Hrudnik 5 mm", "CHEST", "RadioDiagnostika Trnava s.r.o."};
            image.seriesNumber = 2;
            image.instance = s + 1;
            image.rows = image.columns = side;
            image.spacing = 2.5;
            // Runs from -60 for the first slice down to -175 for the last, in step with t from 0
            // to 1.
            image.z = -60.0 - 5.0 * s;
            const double t = static_cast<double>(s) / (slices - 1);
            for (int r = 0; r < side; ++r)
                for (int c = 0; c < side; ++c) {
                    // The literal 2.5 must equal image.spacing. Adding 0.5 samples pixel centres:
                    // c = 0 gives -63.5 * 2.5 = -158.75 mm and c = 127 gives +158.75, symmetric
                    // about the middle.
                    const double hu = chest((c - side / 2 + 0.5) * 2.5, (r - side / 2 + 0.5) * 2.5, t);
                    // The shift keeps stored values from going negative: air at -1000 becomes 24.
                    image.pixels.push_back(static_cast<std::uint16_t>(std::lround(hu + 1024)));
                }
            char name[16];
            std::snprintf(name, sizeof name, "IM%04d", s + 1);
            writeFileAtomically(cd / "DICOM" / "S0002" / name, file(image));
            ++counts.images;
        }
        ++counts.studies;
    }
    {
        const std::filesystem::path disc = root / "RTG kolena 2019";
        const std::filesystem::path cd = disc / "CD";
        std::filesystem::create_directories(cd / "DICOM");
        writeFileAtomically(cd / "DICOMDIR", dicomdir());
        Image image{"DX", "1.2.840.10008.5.1.4.1.1.1.1", uidRoot + ".2019.1", uidRoot + ".2019.1.1",
                    uidRoot + ".2019.1.1.1", "20190903", "083000", "RTG laveho kolena", "Koleno AP", "KNEE",
                    "RadioDiagnostika Trnava s.r.o."};
        image.rows = 320;
        image.columns = 240;
        image.spacing = 0.5;
        // Takes its size from the fields set just above, so they have to be assigned first. The
        // loop fills the copy and the stored values from the same v, which keeps the PNG and the
        // DICOM file alike.
        QImage copy(image.columns, image.rows, QImage::Format_Grayscale8);
        for (int r = 0; r < image.rows; ++r)
            for (int c = 0; c < image.columns; ++c) {
                const double v = knee(c, r);
                image.pixels.push_back(static_cast<std::uint16_t>(v));
                copy.scanLine(r)[c] = static_cast<uchar>(std::clamp(v / 4096.0 * 255.0, 0.0, 255.0));
            }
        writeFileAtomically(cd / "DICOM" / "IM0001", file(image));
        writePNG(disc / "RTG ľavé koleno.png", copy);
        ++counts.images;
        ++counts.studies;
    }
    return counts;
}

}  // namespace zelt::sample
