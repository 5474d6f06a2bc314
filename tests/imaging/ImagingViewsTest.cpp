/*
 * Drives the real slice browser and radiograph viewer widgets with synthetic key and mouse events,
 * and reads back what they show. Each test first writes its pictures to the harness's folder, then
 * builds a widget on the library's model and decoder, because the widget starts loading from those
 * files. Indexes and state change at once, while pictures, metadata and rendered canvases come
 * later from background work, so the tests wait for those with waitUntil. A slice's grey level
 * stands for its index, which lets a single pixel prove which slice is on screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QThreadPool>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Zeltara/Imaging/GalleryItem.hpp"
#include "Zeltara/Imaging/RadiographPane.hpp"
#include "Zeltara/Imaging/RadiographViewer.hpp"
#include "Zeltara/Imaging/SliceArea.hpp"
#include "Zeltara/Imaging/SliceBrowser.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/DrawnTexts.hpp"

using namespace zeltara;
using zeltara::test::Arguments;
using zeltara::test::Harness;
using zelt::test::waitUntil;

namespace {

// A library holding slice series and radiographs drawn as small PNGs, each a grey level of its
// own so that the shown one can be told apart.
struct Library {
    // Members are built in this order: the model comes out of the harness, so the harness must be
    // declared before it.
    Harness harness;
    AppModel& model;
    ImageDecoder decoder;

    explicit Library(Arguments arguments = {}) : harness(std::move(arguments)), model(harness.startAndSettle()) {}
    // The views' decodes use this library's decoder: they end before it goes.
    ~Library() {
        // Runs before any member is destroyed, while the decoder and harness that running jobs may
        // use still exist.
        CanvasRenderer::queue().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Writes count pictures and returns a stack whose paths are relative to the harness root. File
    // names count from 1 and greys from 0, so index 20 is IM21.png with grey 20. Greys repeat
    // after 256 slices, so a longer series could not be told apart by grey alone.
    zelt::ImageStack series(const std::string& name, int count) {
        zelt::ImageStack stack{name, "CT/" + name, {}};
        std::filesystem::create_directories(harness.root / stack.folder);
        for (int i = 0; i < count; ++i) {
            stack.files.push_back(stack.folder + "/IM" + std::to_string(i + 1) + ".png");
            picture(stack.files.back(), i % 256);
        }
        return stack;
    }
    // PNG keeps the pixels exactly, so a grey written here can be compared for equality once
    // decoded.
    void picture(const std::string& relative, int grey) {
        std::filesystem::create_directories((harness.root / relative).parent_path());
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(QColor(grey, grey, grey));
        // An ASSERT needs a function returning void, and it leaves only this helper: the calling
        // test goes on after a failed save.
        ASSERT_TRUE(image.save(QString::fromStdString((harness.root / relative).string())));
    }
};

// Delivers the key synchronously. Qt offers a key that a widget ignores to its parents, up to the
// window, so false means that none of them took it.
bool key(QWidget& widget, int code, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// Follows Qt's convention for a left-button drag: a move names no button of its own but reports
// the left one as held, and a release reports none as still held. The position is in the widget's
// own coordinates.
void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Drops the spaces, so that expected words can be compared with the letters drawnLetters reports,
// wherever the lines wrap.
std::string letters(QString words) { return words.remove(u' ').toStdString(); }

// Gives -1 while no image is there, a value no grey can have, so a wait on slice 0 cannot end too
// early.
int shownGrey(const SliceArea& area) { return area.image().isNull() ? -1 : qRed(area.image().pixel(0, 0)); }

}  // namespace

// The second series is chosen for its 40 slices, against 8 and 12, and not for its place in the
// list. Its middle is 40 / 2 = 20, spoken as slice 21 because people count from 1.
TEST(SliceBrowser, OpensTheLongSeriesInTheMiddleAndDecodesTheNeighboursAhead) {
    Library library;
    std::vector<zelt::ImageStack> stacks{library.series("Scout", 8), library.series("Axial", 40),
                                         library.series("Coronal", 12)};
    SliceBrowser browser(library.model, stacks, nullptr, &library.decoder);
    browser.resize(600, 500);
    browser.show();
    EXPECT_EQ(browser.stackID(), stacks[1].id());
    EXPECT_EQ(browser.index(), 20);
    ASSERT_TRUE(waitUntil([&] { return shownGrey(browser.area()) == 20; }));
    EXPECT_EQ(browser.area().accessibleName(), QStringLiteral("Slice 21 of 40, Axial"));
    const auto file = [&](int index) { return library.harness.root / stacks[1].files[std::size_t(index)]; };
    // Cached pictures are looked up by file and by size, so the test asks with the long side
    // computed for this browser's screen.
    const int side = ImageDecoder::screenLongSide(browser);
    // Both neighbours must be in the cache before the count is taken below; one still decoding
    // would raise it later and spoil the comparison.
    ASSERT_TRUE(waitUntil([&] { return library.decoder.cached(file(19), side) && library.decoder.cached(file(21), side); }));

    const int decodes = library.decoder.decodeCount();
    EXPECT_TRUE(key(browser.area(), Qt::Key_Down));  // a neighbour: already decoded
    ASSERT_TRUE(waitUntil([&] { return shownGrey(browser.area()) == 21; }));
    // Slice 22 is waited for so that its decode is in the count. Moving from 20 to 21 makes 20 and
    // 22 the neighbours, and 20 was decoded on opening.
    ASSERT_TRUE(waitUntil([&] { return library.decoder.cached(file(22), side).has_value(); }));
    EXPECT_EQ(library.decoder.decodeCount(), decodes + 1);  // only the new neighbour, 22

    browser.chooseStack(stacks[2].id());  // another series opens at its middle slice
    EXPECT_EQ(browser.index(), 6);
    ASSERT_TRUE(waitUntil([&] { return shownGrey(browser.area()) == 6; }));
}

// The series opens at 240 / 2 = 120, so 119 steps end exactly on the last index, 239. The loop
// never returns to the event loop, so results of decodes cannot be delivered to the browser
// between steps.
TEST(SliceBrowser, PagingFastDropsTheDecodesOfSlicesPassedBy) {
    Library library;
    std::vector<zelt::ImageStack> stacks{library.series("Axial", 240)};
    SliceBrowser browser(library.model, stacks, nullptr, &library.decoder);
    browser.resize(600, 500);
    browser.show();
    for (int i = 0; i < 119; ++i) browser.step(1);  // a fast drag: no event runs between steps
    EXPECT_EQ(browser.index(), 239);
    ASSERT_TRUE(waitUntil([&] { return shownGrey(browser.area()) == 239 % 256; }));
    // Lets decodes already taken up by pool threads finish, so that the count read next is final.
    QThreadPool::globalInstance()->waitForDone();
    // The last slice and its one neighbour, and at most the few a pool thread took up at once.
    EXPECT_LT(library.decoder.decodeCount(), 20);
    // The bounds leave room because the number of decodes that threads pick up before they are
    // dropped varies from run to run.
    EXPECT_GT(browser.decodesDropped(), 100);
    EXPECT_EQ(browser.aheadDecodesStarted(), 1);  // the last slice has one neighbour
}

TEST(SliceBrowser, KeysDragsAndEndsOfTheSeries) {
    Library library;
    std::vector<zelt::ImageStack> stacks{library.series("Axial", 30), library.series("Single", 1)};
    QWidget window;
    // The window owns the browser and deletes it. The library is declared before the window and so
    // outlives both.
    auto* browser = new SliceBrowser(library.model, stacks, &window, &library.decoder);
    browser->resize(600, 500);
    window.show();
    SliceArea& area = browser->area();
    EXPECT_EQ(browser->index(), 15);
    // A drag of 8 points or less moves nothing; past that, one slice per movement.
    mouse(area, QEvent::MouseButtonPress, {100, 100});
    // The distance is measured from the press at y = 100: 106 and 108 are 6 and 8 points away,
    // which is still within the threshold.
    mouse(area, QEvent::MouseMove, {100, 106});
    mouse(area, QEvent::MouseMove, {100, 108});
    EXPECT_EQ(browser->index(), 15);
    // At 10 points the drag begins, and this movement already counts as a step. The next is one
    // point further and steps again, so 15 becomes 17: the length of a movement does not matter.
    mouse(area, QEvent::MouseMove, {100, 110});
    mouse(area, QEvent::MouseMove, {100, 111});
    EXPECT_EQ(browser->index(), 17);
    mouse(area, QEvent::MouseButtonRelease, {100, 111});
    mouse(area, QEvent::MouseButtonPress, {100, 100});
    // One movement of 20 points upwards goes back a single slice, from 17 to 16.
    mouse(area, QEvent::MouseMove, {100, 80});
    EXPECT_EQ(browser->index(), 16);
    mouse(area, QEvent::MouseButtonRelease, {100, 80});

    // At either end the keys are still accepted although the index stays put, so they are not
    // passed on to a parent widget.
    browser->setIndex(0);
    EXPECT_TRUE(key(area, Qt::Key_Left));  // taken, whatever it does
    EXPECT_TRUE(key(area, Qt::Key_Up));
    EXPECT_EQ(browser->index(), 0);
    browser->setIndex(29);
    EXPECT_TRUE(key(area, Qt::Key_Right));
    EXPECT_EQ(browser->index(), 29);
    EXPECT_FALSE(key(area, Qt::Key_A));

    // With one slice the middle is 1 / 2 = 0. There is nowhere to go, so the slider is hidden and
    // a drag of 40 points, far past the threshold, changes nothing.
    browser->chooseStack(stacks[1].id());
    EXPECT_EQ(browser->index(), 0);
    EXPECT_FALSE(browser->findChild<QSlider*>()->isVisible());
    mouse(area, QEvent::MouseButtonPress, {100, 100});
    mouse(area, QEvent::MouseMove, {100, 140});
    mouse(area, QEvent::MouseButtonRelease, {100, 140});
    EXPECT_EQ(browser->index(), 0);
    int enabled = 0;
    for (auto* button : browser->findChildren<QToolButton*>()) {
        if (button->accessibleName().endsWith(QStringLiteral(" slice")) && button->isEnabled()) ++enabled;
    }
    EXPECT_EQ(enabled, 0);  // previous and next both disabled
}

TEST(RadiographViewer, ComparesLeftAndRightAndShowsTheExportsMetadata) {
    // With this argument the viewer opens already comparing; the test below starts without it and
    // opens with a single pane.
    Library library(Arguments{{"xrayCompare", "1"}});
    const std::vector<std::string> files{"XR/knee LEFT.png", "XR/knee right.png", "XR/hip.png"};
    for (std::size_t i = 0; i < files.size(); ++i) library.picture(files[i], 40 * int(i + 1));
    // The temporary stream closes at the end of this statement, so the JSON is complete on disk
    // before the viewer exists. It names the picture without its folder, while the viewer is given
    // paths with XR/.
    std::ofstream(library.harness.root / "XR" / "PNG-export.json")
        << R"({"files": [{"file": "knee LEFT.png", "dimensions": [16, 12], "window_center": 40.7, "window_width": 400.2}]})";
    {
        // The viewer lives in a block of its own so that its destruction can be seen in the model
        // after the closing brace.
        RadiographViewer viewer(library.model, files, nullptr, &library.decoder);
        viewer.resize(1400, 800);
        viewer.show();
        EXPECT_TRUE(viewer.state().compare);
        EXPECT_EQ(viewer.state().left, 0);
        EXPECT_EQ(viewer.state().right, 1);
        EXPECT_TRUE(library.model.imagingCompact());
        // The metadata arrives after the viewer is shown, so the tooltips are checked only once it
        // is there.
        ASSERT_TRUE(waitUntil([&] { return !viewer.info().empty(); }));
        // The window values lose their fraction and are not rounded: 40.7 is shown as 40, not 41,
        // and 400.2 as 400.
        EXPECT_EQ(viewer.pane(0).metadataToolTip(), plainToolTip(QStringLiteral("16 × 12 px · DICOM window C 40 / W 400")));
        // The JSON has no entry for the second picture, so its tooltip stays empty.
        EXPECT_EQ(viewer.pane(1).metadataToolTip(), QString());
        EXPECT_TRUE(viewer.pane(0).outlined());
        EXPECT_FALSE(viewer.pane(1).outlined());
        EXPECT_EQ(viewer.galleryItem(0).badge(), "A");
        EXPECT_EQ(viewer.galleryItem(1).badge(), "B");
        ASSERT_TRUE(waitUntil([&] { return viewer.state().zoomText[1].starts_with("Fit "); }));

        // A mouse-down in pane B makes it active; its arrow keys move B only, round the end.
        mouse(viewer.pane(1).canvas(), QEvent::MouseButtonPress, {20, 20});
        mouse(viewer.pane(1).canvas(), QEvent::MouseButtonRelease, {20, 20});
        EXPECT_EQ(viewer.state().activePane, 1);
        EXPECT_TRUE(viewer.pane(1).outlined());
        // Two steps through three pictures go from 1 to 2 and round to 0. Both panes may then show
        // the same picture.
        key(viewer.pane(1).canvas(), Qt::Key_Right);
        key(viewer.pane(1).canvas(), Qt::Key_Right);
        EXPECT_EQ(viewer.state().right, 0);
        EXPECT_EQ(viewer.state().left, 0);
        viewer.galleryItem(2).click();  // the active pane's picture
        EXPECT_EQ(viewer.state().right, 2);

        viewer.compareButton().click();  // off: A active and alone
        EXPECT_FALSE(viewer.state().compare);
        EXPECT_EQ(viewer.state().activePane, 0);
        EXPECT_FALSE(library.model.imagingCompact());
        EXPECT_FALSE(viewer.pane(1).isVisible());
        // The compact flag follows the comparison each time it is switched, and not just at
        // opening.
        viewer.compareButton().click();
        EXPECT_TRUE(library.model.imagingCompact());
    }
    EXPECT_FALSE(library.model.imagingCompact());  // cleared when the viewer goes away
}

TEST(RadiographViewer, ResetMirroringInversionAndTheToolbarsWidth) {
    Library library;
    const std::vector<std::string> files{"XR/a.png", "XR/b.png"};
    for (std::size_t i = 0; i < files.size(); ++i) library.picture(files[i], 100);
    RadiographViewer viewer(library.model, files, nullptr, &library.decoder);
    viewer.resize(1400, 800);
    viewer.show();
    EXPECT_FALSE(viewer.state().compare);
    // Pane A's canvas takes the keyboard focus once it is shown.
    EXPECT_TRUE(waitUntil([&] { return viewer.focusWidget() == &viewer.pane(0).canvas(); }));
    EXPECT_EQ(viewer.toolbarFit(), RadiographViewer::ToolbarFit::full);
    EXPECT_FALSE(viewer.resetButton().isEnabled());
    viewer.zoom(CanvasCommand::Kind::zoomIn);  // zooming alone leaves Reset disabled
    EXPECT_FALSE(viewer.resetButton().isEnabled());
    // The inversion check below dereferences shown(), so a picture must be on the canvas first.
    ASSERT_TRUE(waitUntil([&] { return viewer.pane(0).canvas().shown().has_value(); }));

    // The pane has several tool buttons; the loop picks the mirror one by its accessible name, as
    // a screen reader would announce it.
    auto* mirror = viewer.pane(0).findChild<QToolButton*>();
    for (auto* button : viewer.pane(0).findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Mirror image left to right")) mirror = button;
    }
    mirror->click();
    EXPECT_TRUE(viewer.state().flipped[0]);
    EXPECT_TRUE(viewer.pane(0).mirroredWarningShown());
    EXPECT_TRUE(viewer.pane(0).canvas().geometry().mirrored());
    EXPECT_TRUE(viewer.resetButton().isEnabled());

    EXPECT_TRUE(key(viewer.pane(0).canvas(), Qt::Key_I, "i"));
    EXPECT_TRUE(viewer.state().adjustment.invert);
    // The state changes at once but the picture is rendered again later. Grey 100 inverted is 255
    // - 100 = 155.
    ASSERT_TRUE(waitUntil([&] { return qRed(viewer.pane(0).canvas().shown()->image.pixel(0, 0)) == 155; }));

    viewer.resetButton().click();
    EXPECT_FALSE(viewer.state().flipped[0]);
    EXPECT_FALSE(viewer.state().adjustment.invert);
    EXPECT_FALSE(viewer.resetButton().isEnabled());
    EXPECT_FALSE(viewer.pane(0).mirroredWarningShown());
    // The earlier zoom step is undone as well: the canvas returns to fitting the picture.
    ASSERT_TRUE(waitUntil([&] { return viewer.pane(0).canvas().geometry().isFit(); }));

    // At 560 points any reduced form of the toolbar will do; at 300 it must be the tight one,
    // which hides the zoom label.
    viewer.resize(560, 600);
    EXPECT_NE(viewer.toolbarFit(), RadiographViewer::ToolbarFit::full);
    viewer.resize(300, 600);
    EXPECT_EQ(viewer.toolbarFit(), RadiographViewer::ToolbarFit::tight);
    EXPECT_FALSE(viewer.zoomLabel().isVisible());
}

// A slice of a series and a radiograph cut short: neither is drawn in part or black as if it
// were the picture; the words in its place say it is damaged, drawn whole.
TEST(ImagingViews, ACutSliceOrRadiographIsSaidSoOnThePicture) {
    Library library;
    std::vector<zelt::ImageStack> stacks{library.series("Axial", 5)};
    const std::string cut = zelt::test::cameraPicture("deep-half.png");
    // Replaces the sound file that series() wrote, before the browser can read it. Five slices
    // open at 5 / 2 = 2, which is IM3.png.
    zelt::test::writeBytes(library.harness.root / stacks[0].files[2], cut);  // the middle slice, shown first
    SliceBrowser browser(library.model, stacks, nullptr, &library.decoder);
    browser.resize(600, 500);
    browser.show();
    ASSERT_TRUE(waitUntil([&] { return !browser.area().refusal().isEmpty(); }));
    const QString sliceWords = QStringLiteral("The picture in IM3.png is damaged: its data is cut short or corrupt");
    EXPECT_EQ(browser.area().refusal().toStdString(), sliceWords.toStdString());
    EXPECT_TRUE(browser.area().image().isNull());
    // The first part compares the words without their spaces; the second must be true for the text
    // to count as drawn whole.
    EXPECT_EQ(zelt::test::drawnLetters(browser.area()), std::make_pair(letters(sliceWords), true));
    EXPECT_TRUE(key(browser.area(), Qt::Key_Down));  // a sound slice shows, and no words
    ASSERT_TRUE(waitUntil([&] { return shownGrey(browser.area()) == 3; }));
    EXPECT_TRUE(browser.area().refusal().isEmpty());

    const std::vector<std::string> files{"XR/knee LEFT.png", "XR/hip.png"};
    library.picture(files[1], 80);
    // Only the first picture is damaged, and pane 0 opens on it. The refusal names the file
    // without its folder.
    zelt::test::writeBytes(library.harness.root / files[0], cut);
    RadiographViewer viewer(library.model, files, nullptr, &library.decoder);
    viewer.resize(1000, 700);
    viewer.show();
    ImageCanvas& canvas = viewer.pane(0).canvas();
    ASSERT_TRUE(waitUntil([&] { return !canvas.refusal().isEmpty(); }));
    const QString xrayWords =
        QStringLiteral("The picture in knee LEFT.png is damaged: its data is cut short or corrupt");
    EXPECT_EQ(canvas.refusal().toStdString(), xrayWords.toStdString());
    EXPECT_FALSE(canvas.shown());
    EXPECT_EQ(zelt::test::drawnLetters(canvas), std::make_pair(letters(xrayWords), true));
}
