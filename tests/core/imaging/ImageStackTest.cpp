/*
 * Checks the naming rules of ImageStack with tables of inputs and expected results: whether a
 * stack's file names make it a slice series, how its name is shown, and what title a picture gets
 * from its path. Nothing is read from disk; the paths are only text.
 */
#include <gtest/gtest.h>

#include "ZeltCore/imaging/ImageStack.hpp"

using namespace zelt;

TEST(ImageStack, IsSliceSeries) {
    // A series needs at least two files, and one name that does not fit spoils it. A bare number
    // of two digits is too short, while one digit is enough after "IM". The tail after a number
    // has to be hexadecimal: "a1f" passes, "xyz" does not.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"CD/S/0001.png", "CD/S/IMG_0002.jpg"}, true},
        {{"CD/S/0001.png"}, false},
        {{"CD/S/0001.png", "CD/S/scan_0001.png"}, false},
        {{"001-a1f.png", "002_FF.png", "003 0.png"}, true},
        {{"0001-xyz.png", "0002.png"}, false},
        {{"IM1", "img-2.png", "Slice 10.png", "IMAGE_3.jpeg"}, true},
        {{"12.png", "13.png"}, false},
        {{"IMG_.png", "IMG_2.png"}, false},
        {{}, false},
    };
    for (const auto& [files, expected] : cases) {
        // The extra parentheses keep the commas of the braced initializer from splitting the
        // macro's arguments. front() must not be called on an empty list.
        EXPECT_EQ((ImageStack{.name = "S", .folder = "CD/S", .files = files}.isSliceSeries()), expected)
            << (files.empty() ? "(none)" : files.front());
    }
}

TEST(ImageStack, DisplayName) {
    // The text from "--" on is cut first, then a "_-" tail of lower-case hexadecimal digits:
    // "a_-abcdef--" becomes "a_-abcdef", then "a". Six digits are enough for that, five are not.
    const std::pair<std::string, std::string> cases[] = {
        {"Knee--copy", "Knee"},
        {"Knee \t-- copy 2", "Knee"},
        {"series_-a1b2c3d4", "series"},
        {"series_-A1B2C3D4", "series_-A1B2C3D4"},
        {"series_-a1b2c", "series_-a1b2c"},
        {"x--y_-abcdef12", "x"},
        {"a_-abcdef--", "a"},
        {"Images", "Images"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ((ImageStack{.name = name}.displayName()), shown) << name;
}

TEST(ImageStack, ImageTitle) {
    // A leading date goes unless nothing would be left to show; then the file name stays whole.
    // Capitals are kept in words of up to four letters (KNEE) and lowered from five on (SPINE).
    // Letters count, not bytes: "ŽĽČ" is six bytes long but stays.
    const std::pair<const char*, const char*> cases[] = {
        {"CD/Images/2021-03-04_knee_lat.png", "Knee lateral"},
        {"L-spine_AP.jpg", "L-spine AP"},
        {"2020-01-01.png", "2020-01-01.png"},
        {"CD/2020_01_01__ .png", "2020_01_01__ .png"},
        {"20200101 PELVIS ap.png", "Pelvis AP"},
        {"2020-0101-knee.png", "Knee"},
        {"KNEE_bilat.jpg", "KNEE bilateral"},
        {"c-spine_obl_RT.png", "C-spine oblique right"},
        {"Knee--MRI_Axial.png", "Knee MRI axial"},
        {"x-SPINE-l.png", "X-spine left"},
        {"spine-c.png", "Spine c"},
        {"hand_PA_12345.png", "Hand PA 12345"},
        {"ŽALÚDOK.png", "Žalúdok"},
        {"x_ŽALÚDOK.png", "X žalúdok"},
        {"ŽĽČ.png", "ŽĽČ"},
        {"__--__.png", "__--__.png"},
        {"no extension", "No extension"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(ImageStack::imageTitle(path), title) << path;
}
