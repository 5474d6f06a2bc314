/*
 * Runs the real viewer widget on folders of small DICOM files that the tests assemble byte by
 * byte. Files are read and decoded in the background, so a test shows the viewer, waits until a
 * picture, an error or the end of loading is seen, and then checks its state. Disc supplies the
 * app model and the folder and has to be created before the viewers that use them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Imaging/DicomImageArea.hpp"
#include "Zeltara/Imaging/DicomViewer.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"

using namespace zeltara;
using namespace zelt::test::dicom;
using zeltara::test::Harness;
using zelt::test::waitUntil;

namespace {

// DICOM values take an even number of bytes. "1.1" is therefore written with a space at its end,
// and the viewer is expected to report the series without it.
std::string even(std::string value) {
    if (value.size() % 2) value += ' ';
    return value;
}

// A 4 × 4 CT slice of values 0 … 150 with a stored window, or a picture without pixel data.
std::string slice(const std::string& uid, int number, bool withPixels = true) {
    // Elements have to follow one another in rising tag order, so a new one must be added at its
    // place and not at the end.
    std::string dataSet = explicitElement(0x0008, 0x0060, "CS", "CT");
    dataSet += explicitElement(0x0008, 0x103E, "LO", even("Axial " + uid));
    dataSet += explicitElement(0x0020, 0x000E, "UI", even(uid));
    dataSet += explicitElement(0x0020, 0x0013, "IS", even(std::to_string(number)));
    dataSet += pixelAttributes({.rows = 4, .columns = 4});
    dataSet += explicitElement(0x0028, 0x1050, "DS", "40");
    dataSet += explicitElement(0x0028, 0x1051, "DS", "400 ");
    std::vector<std::uint16_t> values;
    for (int i = 0; i < 16; ++i) values.push_back(std::uint16_t(i * 10));
    // Without this element the file is still complete and belongs to its series; it just has no
    // picture to decode.
    if (withPixels) dataSet += nativePixelData(words(values));
    return part10(fileMeta(explicitLittleEndian), dataSet);
}

// A one-frame 8-bit grey picture stored as `syntax`, its pixel data the one fragment.
std::string compressedSlice(std::string_view syntax, std::uint16_t columns, std::uint16_t rows,
                            const std::string& fragment) {
    // There is no series id, image number or stored window here, so the viewer has to manage with
    // the modality and the pixel attributes.
    const std::string dataSet = explicitElement(0x0008, 0x0060, "CS", "CR") +
                                pixelAttributes({.rows = rows, .columns = columns, .bitsAllocated = 8, .bitsStored = 8}) +
                                encapsulatedPixelData({fragment});
    return part10(fileMeta(syntax), dataSet);
}

// The order of the members matters: model comes from starting the harness, and folder lies below
// the harness's root.
struct Disc {
    Harness harness;
    AppModel& model;
    std::filesystem::path folder;

    Disc() : model(harness.startAndSettle()), folder(harness.root / "CT") {
        std::filesystem::create_directories(folder);
    }
    // Runs before the members are destroyed, so background work ends while the harness and its
    // files still exist.
    ~Disc() { QThreadPool::globalInstance()->waitForDone(); }
    void write(const std::string& name, const std::string& bytes) { zelt::test::writeBytes(folder / name, bytes); }
};

bool wheel(QWidget& widget, int pixels) {
    // Pixel and angle distance are both set to the same amount. Whether the widget accepted the
    // event tells the caller if the scroll was taken.
    QWheelEvent event(QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), QPoint(0, pixels), QPoint(0, pixels),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

}  // namespace

TEST(DicomViewer, ShowsTheMiddleImageOfTheLargestSeriesAndKeepsAHandSetWindow) {
    Disc disc;
    for (int i = 1; i <= 3; ++i) disc.write("a" + std::to_string(i), slice("1.1", i));
    disc.write("b1", slice("1.2", 1));
    DicomViewer viewer(disc.model, disc.folder);
    viewer.resize(1100, 700);
    viewer.show();
    // The picture arrives later than show() returns; checks made before that would see an empty
    // viewer.
    ASSERT_TRUE(waitUntil([&] { return !viewer.area().picture().isNull(); }));
    EXPECT_EQ(viewer.series().size(), 2u);
    EXPECT_EQ(viewer.seriesID(), "1.1");
    // The middle of three images: 3 / 2 rounds down to 1.
    EXPECT_EQ(viewer.index(), 1);
    EXPECT_EQ(viewer.preset(), "stored");
    EXPECT_EQ(viewer.readoutLabel().text(), QStringLiteral("L 40 · W 400"));
    EXPECT_EQ(viewer.presetPicker().count(), 9);  // stored, four general, four CT
    EXPECT_TRUE(viewer.detailsPanel().isVisible());

    // A drag across the whole width of the area. The slice's values run from 0 to 150, so the
    // window grows by 150 × 1.5 = 225, from 400 to 625.
    viewer.drag(QPointF(viewer.area().width(), 0), false);
    viewer.endDrag();
    EXPECT_EQ(viewer.preset(), "custom");
    EXPECT_EQ(viewer.windowWidth(), 400 + 150 * 1.5);
    EXPECT_EQ(viewer.presetPicker().currentText(), QStringLiteral("Adjusted by hand"));
    viewer.step(1);
    // Waits for the pixels too, because the window is applied again when the new image arrives. A
    // window set by hand has to outlast that, although the file stores its own.
    ASSERT_TRUE(waitUntil([&] { return viewer.file() && viewer.pixels() && viewer.index() == 2; }));
    EXPECT_EQ(viewer.preset(), "custom");

    viewer.choosePreset("ct-lung");
    EXPECT_EQ(viewer.windowCenter(), -600);
    // Returns to the first preset for this file, which is the stored window and not the automatic
    // one.
    viewer.reset();
    EXPECT_EQ(viewer.preset(), "stored");
    EXPECT_EQ(viewer.windowCenter(), 40);
}

TEST(DicomViewer, AnImageThatCannotBeDecodedSaysWhyAndAnEmptyFolderSaysSo) {
    Disc disc;
    disc.write("a1", slice("1.1", 1, false));
    DicomViewer viewer(disc.model, disc.folder);
    viewer.show();
    ASSERT_TRUE(waitUntil([&] { return viewer.error().has_value(); }));
    EXPECT_TRUE(viewer.area().picture().isNull());
    // The viewer and the image area have to carry the same message, as the area is where the user
    // reads it.
    EXPECT_EQ(viewer.area().error(), QString::fromStdString(*viewer.error()));

    const auto empty = disc.harness.root / "Empty";
    std::filesystem::create_directories(empty);
    DicomViewer nothing(disc.model, empty);
    nothing.show();
    ASSERT_TRUE(waitUntil([&] { return !nothing.loading(); }));
    EXPECT_EQ(nothing.error(), "No DICOM images were found in this study's folder.");
    EXPECT_TRUE(nothing.key(Qt::Key_Down, {}));  // handled, and nothing changes
    EXPECT_EQ(nothing.index(), 0);
}

TEST(DicomViewer, TheWheelPagesOnlyOverTheImageWhileImagingIsShown) {
    Disc disc;
    // Five images put the start at index 2, which leaves room to page both ways.
    for (int i = 1; i <= 5; ++i) disc.write("a" + std::to_string(i), slice("1.1", i));
    DicomViewer viewer(disc.model, disc.folder);
    viewer.resize(900, 600);
    viewer.show();
    ASSERT_TRUE(waitUntil([&] { return viewer.pixels().has_value(); }));
    ASSERT_EQ(viewer.index(), 2);

    disc.model.selection = SidebarItem::documents;
    // The area has to learn that the pointer is over it, and sending the event does that without
    // moving a real mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&viewer.area(), &enter);
    // 24 points would be a full page, but another section of the app is selected, so the index
    // stays.
    wheel(viewer.area(), 24);
    EXPECT_EQ(viewer.index(), 2);

    disc.model.selection = SidebarItem::imaging;
    // The scroll is taken although 23 points fall short of a page. Nothing is left over from the
    // 24 points before, or this would already have paged.
    EXPECT_TRUE(wheel(viewer.area(), 23));
    EXPECT_EQ(viewer.index(), 2);
    // 23 + 1 = 24 completes the page, and a positive distance leads toward the first image.
    wheel(viewer.area(), 1);
    EXPECT_EQ(viewer.index(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&viewer.area(), &leave);
    // Enough for two pages, but the pointer has left the area.
    wheel(viewer.area(), 48);
    EXPECT_EQ(viewer.index(), 1);
}

TEST(DicomViewer, CompactBelowEightHundredTwenty) {
    Disc disc;
    disc.write("a1", slice("1.1", 1));
    DicomViewer viewer(disc.model, disc.folder);
    viewer.show();
    ASSERT_TRUE(waitUntil([&] { return viewer.pixels().has_value(); }));
    viewer.resize(819, 600);
    // Lets the resize and the layout that follows it take effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(viewer.compact());
    EXPECT_FALSE(viewer.zoomGroup().isVisible());
    EXPECT_FALSE(viewer.detailsPanel().isVisible());
    EXPECT_FALSE(viewer.sliderRow().isVisible());  // one image: no slider
    viewer.resize(820, 600);
    QApplication::processEvents();
    EXPECT_FALSE(viewer.compact());
    EXPECT_TRUE(viewer.zoomGroup().isVisible());
    EXPECT_TRUE(viewer.detailsPanel().isVisible());
    // Fitting has nothing to do until the picture has been moved or enlarged. A drag with true as
    // its second argument does that, where false changed the window in the first test.
    EXPECT_FALSE(viewer.fitButton().isEnabled());
    viewer.drag(QPointF(30, 0), true);
    EXPECT_TRUE(viewer.fitButton().isEnabled());
}

// A disc with a file cut before its picture: the file is named below the series
// list (the series counts the files it can show); a file cut inside its picture says, on the
// picture, that it is damaged, not that Zelt cannot decode how it is stored.
TEST(DicomViewer, FilesCutShortAreNamedAndADamagedPictureIsSaidToBeDamaged) {
    Disc disc;
    for (int i = 1; i <= 3; ++i) disc.write("IM" + std::to_string(i), slice("1.1", i));
    // Cut inside its data set, before its series and its picture.
    disc.write("IM4", slice("1.1", 4).substr(0, part10(fileMeta(explicitLittleEndian), "").size() + 20));
    DicomViewer viewer(disc.model, disc.folder);
    viewer.resize(1100, 700);
    viewer.show();
    // Pixels may be there before the folder has been read to its end, and the list of short files
    // is checked next, so both conditions are needed.
    ASSERT_TRUE(waitUntil([&] { return !viewer.loading() && viewer.pixels().has_value(); }));
    ASSERT_EQ(viewer.series().size(), 1u);
    // IM4 ends 20 bytes into its data set: after the 10 bytes of the modality and within the
    // description. It has no series id to sort it by, so it is named separately and not counted
    // here.
    EXPECT_EQ(viewer.series()[0].files.size(), 3u);
    EXPECT_EQ(viewer.cutShort(), (std::vector<std::filesystem::path>{disc.folder / "IM4"}));
    EXPECT_TRUE(viewer.cutShortLabel().isVisible());
    EXPECT_EQ(viewer.cutShortLabel().accessibleName(), QStringLiteral("IM4 is cut short and is not shown."));

    // The middle slice's pixel data cut: the picture's place says it is damaged.
    const std::string sound = slice("1.1", 2);
    // The pixel data, 32 bytes, is the last element, so 23 bytes of it remain. The tags before it
    // are whole, which keeps IM2 in the series as its middle image.
    disc.write("IM2", sound.substr(0, sound.size() - 9));
    // A second viewer reads the folder anew; the first one has already loaded the sound file.
    DicomViewer again(disc.model, disc.folder);
    again.show();
    ASSERT_TRUE(waitUntil([&] { return again.error().has_value(); }));
    EXPECT_EQ(*again.error(), "This image is damaged: the file ends before its picture does.");
    EXPECT_EQ(again.area().error(), QString::fromStdString(*again.error()));
    EXPECT_TRUE(again.area().picture().isNull());
}

// A picture stored in a way Zelt does not decode says so, on the picture, whatever its bytes
// begin with (JPEG-LS begins as a JPEG does); a sound JPEG beside it is shown, and one cut
// short is said to be damaged.
TEST(DicomViewer, APictureStoredInAWayZeltDoesNotDecodeSaysSoNotThatItIsDamaged) {
    Disc disc;
    std::vector<std::uint16_t> gradient(64 * 48);
    // The value rises by 7 from one column to the next, with 3 more for each row, and wraps at 256
    // to fit into 8 bits.
    for (std::size_t i = 0; i < gradient.size(); ++i) gradient[i] = static_cast<std::uint16_t>((i * 7 + i / 64 * 3) % 256);
    const std::string jpeg = compressedPicture(64, 48, gradient, false, ".jpg");
    const std::string cannotDecode = ", which Zelt cannot decode. The PNG copy shows the same picture.";
    struct Case {
        std::string_view syntax;
        std::string fragment;
        std::optional<std::string> error;  // nothing: the picture is shown
    };
    // The declared syntax decides the message and not the bytes: the RLE case carries a JPEG-LS
    // picture and is still called RLE. In the last case the picture is cut but the file around it
    // is complete, so its message differs from that of a file that ends too early.
    const Case cases[] = {
        {jpegLSLossless, jpegLSPicture(64, 48), "This image is stored as JPEG-LS" + cannotDecode},
        {jpegLSNearLossless, jpegLSPicture(64, 48), "This image is stored as JPEG-LS" + cannotDecode},
        {rle, jpegLSPicture(64, 48), "This image is stored as RLE-compressed data" + cannotDecode},
        {jpegBaseline, jpeg, std::nullopt},
        {jpegBaseline, jpeg.substr(0, jpeg.size() - 40), "This image is damaged: its picture data is cut short or corrupt."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.syntax) + (c.error ? ": " + *c.error : ": shown"));
        // A folder for each case keeps the viewer from finding the pictures of the cases before.
        const auto folder = disc.harness.root / ("Study" + std::to_string(++n));
        std::filesystem::create_directories(folder);
        zelt::test::writeBytes(folder / "IM1", compressedSlice(c.syntax, 64, 48, c.fragment));
        DicomViewer viewer(disc.model, folder);
        viewer.show();
        // Either outcome ends the wait, so a wrong one fails at the checks below and not by
        // running out of time.
        ASSERT_TRUE(waitUntil([&] { return viewer.error().has_value() || !viewer.area().picture().isNull(); }));
        // Compares the optionals themselves, so the sound JPEG also has to leave no error behind.
        EXPECT_EQ(viewer.error(), c.error);
        if (c.error) {
            EXPECT_EQ(viewer.area().error().value_or(QString()).toStdString(), *c.error);
            EXPECT_TRUE(viewer.area().picture().isNull());
        } else {
            EXPECT_EQ(viewer.area().picture().size(), QSize(64, 48));
        }
    }
}
