/*
 * Drives the picture canvas, the renderer behind it and the zoomable view around it with synthetic
 * input, and checks what they show, report and decode. A stand-alone decoder in the fixture makes
 * plain coloured pictures and records each request, so tests can prove that adjusting or zooming
 * reuses earlier decodes. Decoding runs on other threads, so results are waited for rather than
 * read at once. In each test the fixture is declared before the canvases that use its decoder, and
 * so outlives them. The last test uses the real decoder on damaged files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QThreadPool>
#include <QWheelEvent>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Zeltara/Views/ImageCanvas.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"
#include "Zeltara/Views/ZoomableImage.hpp"
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

using namespace zeltara;
using zelt::test::TempDir;
using zelt::test::waitUntil;

namespace {

// Pictures of 2000 × 1000 pixels, grey 100, decoded at the long side asked for; a file named
// "slow…" waits until released; every decode is recorded.
struct Fixture {
    // The mutex guards the decodes list, which decoding threads append to while the test thread
    // reads it. The flag is atomic because a decoding thread polls it while the test sets it.
    TempDir dir;
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> decodes;
    std::atomic<bool> slowReleased = false;
    ImageDecoder decoder{[this](const std::filesystem::path& file, int longSide) -> std::optional<DecodedImage> {
        {
            // The lock covers the record alone. Were it held during the wait below, decodeCount()
            // would block and a test could never see that a slow decode has begun.
            std::lock_guard lock(mutex);
            decodes.emplace_back(file.filename().string(), longSide);
        }
        const std::string name = file.filename().string();
        if (name.starts_with("slow")) {
            while (!slowReleased) std::this_thread::yield();
        }
        if (name.starts_with("broken")) return std::nullopt;
        // A request for 400 gives an image of 400 × 200, and one above 2000 stops at 2000 × 1000.
        // The size returned beside the image stays 2000 × 1000 in both cases, so a small decode
        // still tells how large the picture is.
        const int side = std::min(longSide, 2000);
        QImage image(side, side / 2, QImage::Format_RGB32);
        image.fill(name.starts_with("red") ? QColor(200, 0, 0) : QColor(100, 100, 100));
        return DecodedImage{image, QSize(2000, 1000)};
    }};

    // Jobs still queued for the canvases use this decoder: they finish before it goes.
    ~Fixture() {
        // The release has to come before the waits: a slow job still spinning would keep
        // waitForDone() from returning.
        slowReleased = true;
        CanvasRenderer::queue().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    // The file holds only its own name as text. The decoder above never opens it and chooses its
    // result by the start of the name.
    std::filesystem::path file(const std::string& name) {
        const auto path = dir / name;
        std::ofstream(path) << name;
        return path;
    }
    // Counts decodes begun, not finished, since the record is made before a slow file starts
    // waiting.
    int decodeCount() {
        std::lock_guard lock(mutex);
        return int(decodes.size());
    }
};

// A canvas of 400 × 300 in its own window, with everything its callbacks report collected in
// lists. The window is the canvas's parent and deletes it. The callbacks capture this, so the
// object must stay where it was built.
struct Shown {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ImageCanvas* canvas = nullptr;
    std::vector<std::string> zooms;
    std::vector<CanvasKey> keys;
    std::vector<std::pair<double, double>> adjusts;
    int activations = 0;

    // With adjusts false the canvas gets an empty onAdjust, which changes what a right-drag does.
    // The parameter hides the member of the same name, hence this->adjusts in the callback.
    Shown(ImageDecoder& decoder, bool adjusts = true) {
        canvas = new ImageCanvas(false, window.get(), &decoder);
        canvas->setGeometry(0, 0, 400, 300);
        window->resize(400, 300);
        canvas->setCallbacks({.onZoom = [this](const std::string& text) { zooms.push_back(text); },
                              .onActivate = [this] { ++activations; },
                              .onKey = [this](CanvasKey key) { keys.push_back(key); },
                              .onAdjust = adjusts ? std::function<void(double, double)>(
                                                        [this](double b, double c) { this->adjusts.emplace_back(b, c); })
                                                  : nullptr});
        window->show();
    }
    // Looks at the newest report only, so earlier texts on the way to the expected one do no harm.
    bool reported(const std::string& text) {
        return waitUntil([&] { return !zooms.empty() && zooms.back() == text; });
    }
};

bool showsPicture(ImageCanvas& canvas) {
    return waitUntil([&] { return canvas.shown().has_value(); });
}

void send(QWidget& widget, QEvent& event) { QApplication::sendEvent(&widget, &event); }

// A wheel with notches is imitated by empty pixels and an angle of 120 a notch; a trackpad fills
// in pixels as well.
void wheel(QWidget& widget, QPointF at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    QWheelEvent event(at, widget.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    send(widget, event);
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = {}) {
    // Follows Qt's convention: a move names no button of its own but lists the held one, and a
    // release no longer lists the button that went up.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    send(widget, event);
}

void drag(QWidget& widget, QPointF from, QPointF to, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = {}) {
    mouse(widget, QEvent::MouseButtonPress, from, button, modifiers);
    mouse(widget, QEvent::MouseMove, to, button, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, to, button, modifiers);
}

// Returns whether the key was taken; false means that the widget left it for others.
bool key(QWidget& widget, int code, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

}  // namespace

TEST(ImageCanvas, AdjustmentsReRenderTheKeptPictureWithoutDecodingAgain) {
    Fixture fixture;
    Shown shown(fixture.decoder);
    const auto file = fixture.file("scan.jpg");
    CanvasInputs inputs{.file = file};
    shown.canvas->update(inputs);
    ASSERT_TRUE(showsPicture(*shown.canvas));
    EXPECT_EQ(shown.canvas->shown()->image.pixelColor(5, 5), QColor(100, 100, 100));
    const auto generation = shown.canvas->renderer().generation();

    inputs.adjustment.brightness = 0.1;
    shown.canvas->update(inputs);
    // The old picture stays up until the new rendering arrives, so the test waits for the pixel to
    // change instead of for a picture to exist.
    ASSERT_TRUE(waitUntil([&] { return shown.canvas->shown()->image.pixelColor(5, 5).red() > 100; }));
    // The sum is 125.5, which ends up as 126.
    EXPECT_EQ(shown.canvas->shown()->image.pixelColor(5, 5).red(), 126);  // 100 + 0.1 × 255
    inputs.adjustment.brightness = 0;
    shown.canvas->update(inputs);
    ASSERT_TRUE(waitUntil([&] { return shown.canvas->shown()->image.pixelColor(5, 5).red() == 100; }));
    inputs.adjustment.invert = true;
    shown.canvas->update(inputs);
    // Inverting gives 255 − 100 = 155, which also shows that no trace of the earlier brightness is
    // left.
    ASSERT_TRUE(waitUntil([&] { return shown.canvas->shown()->image.pixelColor(5, 5).red() == 155; }));
    shown.canvas->update(inputs);  // nothing changed: no new request
    // Three updates changed something and each raised the generation by one; the repeated fourth
    // did not.
    EXPECT_EQ(shown.canvas->renderer().generation(), generation + 3);
    EXPECT_EQ(fixture.decodeCount(), 1);
    EXPECT_EQ(shown.canvas->renderer().original()->image.pixelColor(5, 5), QColor(100, 100, 100));
}

TEST(ImageCanvas, OnlyTheNewestPictureIsShownAndNoneShowsADash) {
    Fixture fixture;
    Shown shown(fixture.decoder);
    shown.canvas->update({.file = std::nullopt});
    EXPECT_TRUE(shown.reported("—"));

    shown.canvas->update({.file = fixture.file("slow.jpg")});
    // Waits until the slow decode has really begun, so the next update overtakes a running job and
    // not one still in the queue.
    ASSERT_TRUE(waitUntil([&] { return fixture.decodeCount() == 1; }));
    shown.canvas->update({.file = fixture.file("red.jpg")});  // while the first still decodes
    fixture.slowReleased = true;
    ASSERT_TRUE(waitUntil([&] { return fixture.decodeCount() == 1 || fixture.decodeCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return shown.canvas->shown() && shown.canvas->shown()->image.pixelColor(1, 1).red() == 200; }));
    // Gives a late result of the slow picture a chance to be delivered; the grey of 100 would then
    // replace the red and fail the next check.
    QApplication::processEvents();
    EXPECT_EQ(shown.canvas->shown()->image.pixelColor(1, 1), QColor(200, 0, 0));
    EXPECT_TRUE(shown.reported("Fit 20%"));  // 400 ÷ 2000 on a backing factor of 1

    shown.canvas->update({.file = fixture.file("broken.jpg")});
    // A failed decode also takes the previous picture away, so the red one does not stay up under
    // the new file.
    ASSERT_TRUE(waitUntil([&] { return !shown.canvas->shown(); }));
    EXPECT_TRUE(shown.reported("—"));
}

TEST(ImageCanvas, CommandsRunOnceAndPanesLimitZoomingToTheActiveCanvas) {
    Fixture fixture;
    Shown a(fixture.decoder);
    Shown b(fixture.decoder);
    const auto file = fixture.file("scan.jpg");
    CanvasInputs inputsA{.file = file, .isActive = true};
    CanvasInputs inputsB{.file = file, .isActive = false};
    a.canvas->update(inputsA);
    b.canvas->update(inputsB);
    ASSERT_TRUE(showsPicture(*a.canvas) && showsPicture(*b.canvas));
    // Both canvases get the same command, aimed at pane 0. Only the active one obeys: its scale
    // goes from 0.2 to 0.28, while the other stays fitted.
    inputsA.command = inputsB.command = CanvasCommand{}.next(CanvasCommand::Kind::zoomIn, 0);
    a.canvas->update(inputsA);
    b.canvas->update(inputsB);
    EXPECT_NEAR(a.canvas->geometry().scale(), 0.2 * 1.4, 1e-9);
    EXPECT_TRUE(b.canvas->geometry().isFit());
    a.canvas->update(inputsA);  // the same id again: ignored
    EXPECT_NEAR(a.canvas->geometry().scale(), 0.2 * 1.4, 1e-9);
    // next() is called on the last command so that the id moves on; a canvas ignores an id it has
    // already handled.
    inputsA.command = inputsB.command = inputsA.command.next(CanvasCommand::Kind::fit, 0);
    b.canvas->update(inputsB);
    a.canvas->update(inputsA);
    EXPECT_TRUE(a.canvas->geometry().isFit());
    // Without a pane the command also reaches the inactive canvas.
    inputsA.command = inputsB.command = inputsA.command.next(CanvasCommand::Kind::actual);  // no pane: both
    a.canvas->update(inputsA);
    b.canvas->update(inputsB);
    EXPECT_EQ(a.canvas->zoomText(), "100%");
    EXPECT_EQ(b.canvas->zoomText(), "100%");
}

TEST(ImageCanvas, WheelPinchKeysAndDragsMoveTheView) {
    Fixture fixture;
    Shown shown(fixture.decoder);
    ImageCanvas& canvas = *shown.canvas;
    canvas.update({.file = fixture.file("scan.jpg")});
    ASSERT_TRUE(showsPicture(canvas));
    // The tighter side decides the fit: 400 ÷ 2000 = 0.2 against 300 ÷ 1000 = 0.3.
    EXPECT_DOUBLE_EQ(canvas.geometry().scale(), 0.2);

    wheel(canvas, {100, 100}, {}, {0, 120});  // one wheel notch zooms about the pointer
    // The zoom is exponential in the distance turned: an angle of 120 multiplies the scale by
    // exp(0.12). For the pixels of a trackpad the step is larger, and 10 of them give exp(0.1)
    // further down.
    EXPECT_NEAR(canvas.geometry().scale(), 0.2 * std::exp(0.12), 1e-9);
    const QPointF offset = canvas.geometry().offset();
    wheel(canvas, {100, 100}, {6, 10}, {6, 10});  // trackpad, zoomed: pans
    EXPECT_EQ(canvas.geometry().offset(), offset + QPointF(6, 10));
    const double scale = canvas.geometry().scale();
    wheel(canvas, {100, 100}, {0, 10}, {0, 10}, Qt::ControlModifier);  // with Ctrl: zooms
    EXPECT_NEAR(canvas.geometry().scale(), scale * std::exp(0.1), 1e-9);

    key(canvas, Qt::Key_F, "f");
    EXPECT_TRUE(canvas.geometry().isFit());
    wheel(canvas, {200, 150}, {0, 10}, {0, 10});  // trackpad while fitted: zooms
    EXPECT_FALSE(canvas.geometry().isFit());
    key(canvas, Qt::Key_0, "0");
    EXPECT_TRUE(canvas.geometry().isFit());

    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, {200, 150},
                              {200, 150}, canvas.mapToGlobal(QPointF(200, 150)), 0.5, {});
    send(canvas, pinch);
    // The gesture's value is a relative change: 0.2 × (1 + 0.5) = 0.3.
    EXPECT_NEAR(canvas.geometry().scale(), 0.3, 1e-9);

    const struct {
        int code;
        const char* text;
        const char* zoom;
    } zoomKeys[] = {{Qt::Key_1, "1", "100%"}, {Qt::Key_Plus, "+", "140%"}, {Qt::Key_Equal, "=", "196%"},
                    {Qt::Key_Minus, "-", "140%"}, {Qt::Key_F, "F", "Fit 20%"}};
    // The rows depend on their order, each starting from the zoom the last one left: 100 % × 1.4 =
    // 140 %, × 1.4 = 196 %, ÷ 1.4 = 140 %, then back to the fit. The capital F works like the
    // small one used above.
    for (const auto& k : zoomKeys) {
        EXPECT_TRUE(key(canvas, k.code, QString::fromLatin1(k.text))) << k.text;
        EXPECT_EQ(canvas.zoomText(), k.zoom) << k.text;
    }
    EXPECT_TRUE(key(canvas, Qt::Key_Right));
    EXPECT_TRUE(key(canvas, Qt::Key_Down));
    EXPECT_TRUE(key(canvas, Qt::Key_Left));
    EXPECT_TRUE(key(canvas, Qt::Key_Up));
    EXPECT_TRUE(key(canvas, Qt::Key_I, "i"));
    EXPECT_EQ(shown.keys, (std::vector<CanvasKey>{CanvasKey::next, CanvasKey::next, CanvasKey::previous,
                                                  CanvasKey::previous, CanvasKey::invert}));
    EXPECT_FALSE(key(canvas, Qt::Key_X, "x"));  // passed on

    drag(canvas, {200, 150}, {260, 150});  // fitted: a drag moves nothing
    EXPECT_TRUE(canvas.geometry().isFit());
    // A double click toggles: from the fit it goes to 100 %, and the one at the end of the test
    // returns to the fit.
    mouse(canvas, QEvent::MouseButtonDblClick, {100, 75}, Qt::LeftButton);  // to 100 % at the pointer
    EXPECT_EQ(canvas.zoomText(), "100%");
    const QPointF before = canvas.geometry().offset();
    drag(canvas, {200, 150}, {230, 140});
    EXPECT_EQ(canvas.geometry().offset(), before + QPointF(30, -10));

    shown.adjusts.clear();
    drag(canvas, {200, 150}, {210, 140}, Qt::RightButton);  // right-drag adjusts: up brightens, right adds contrast
    drag(canvas, {200, 150}, {200, 160}, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(shown.adjusts.size(), 2u);
    // Ten pixels up give 10 × 0.003 = 0.03 of brightness, and ten to the right give 10 × 0.008 =
    // 0.08 of contrast. The second drag goes ten pixels down, hence −0.03.
    EXPECT_NEAR(shown.adjusts[0].first, 0.03, 1e-12);
    EXPECT_NEAR(shown.adjusts[0].second, 0.08, 1e-12);
    EXPECT_NEAR(shown.adjusts[1].first, -0.03, 1e-12);
    EXPECT_EQ(canvas.geometry().offset(), before + QPointF(30, -10));  // adjusting never pans
    // Four drags and the first double click make five; the double click counts as one press here
    // because no ordinary press is sent before it.
    EXPECT_EQ(shown.activations, 5);  // every press, left or right
    mouse(canvas, QEvent::MouseButtonDblClick, {100, 75}, Qt::LeftButton);
    EXPECT_TRUE(canvas.geometry().isFit());
}

TEST(ImageCanvas, RightDragPansWhereNothingIsAdjusted) {
    Fixture fixture;
    Shown shown(fixture.decoder, false);
    shown.canvas->update({.file = fixture.file("scan.jpg")});
    ASSERT_TRUE(showsPicture(*shown.canvas));
    // A fitted picture does not move when dragged, so the test has to zoom in first.
    key(*shown.canvas, Qt::Key_1, "1");
    const QPointF before = shown.canvas->geometry().offset();
    drag(*shown.canvas, {200, 150}, {180, 150}, Qt::RightButton);
    EXPECT_EQ(shown.canvas->geometry().offset(), before + QPointF(-20, 0));
}

TEST(ImageCanvas, DecodesForTheFittedViewThenForTheScreenOrInDetailOnlyWhenNeeded) {
    Fixture fixture;
    Shown shown(fixture.decoder);
    ImageCanvas& canvas = *shown.canvas;
    canvas.update({.file = fixture.file("scan.jpg")});
    ASSERT_TRUE(showsPicture(canvas));
    EXPECT_EQ(canvas.shown()->image.width(), 400);  // the view's long side: all a fitted picture shows
    const int screenSide = canvas.displayLongSide();
    // Both bounds are needed for three separate decodes: the screen's side has to exceed the grown
    // view of 700, yet stay below the 2000 pixels that 100 % calls for.
    ASSERT_GT(screenSide, 700);
    ASSERT_LT(screenSide, 2000) << "the offscreen screen is smaller than the picture";

    // A view grown past the first decode is decoded once for the screen; growing more within it
    // decodes nothing.
    shown.window->resize(700, 500);
    // No layout manages the canvas, so resizing the window alone would leave it at 400 × 300.
    canvas.setGeometry(0, 0, 700, 500);
    ASSERT_TRUE(waitUntil([&] { return canvas.shown()->image.width() == screenSide; }));
    canvas.setGeometry(0, 0, 720, 520);
    canvas.setGeometry(0, 0, 700, 500);
    EXPECT_EQ(canvas.zoomText(), "Fit 35%");

    key(canvas, Qt::Key_1, "1");  // 100 %: more pixels than the screen's decode holds
    ASSERT_TRUE(waitUntil([&] { return canvas.shown()->isFullSize(); }));
    EXPECT_EQ(canvas.zoomText(), "100%");  // the zoom stays where it was
    // Zooming past 100 % asks for no more pixels than the picture has, and fitting again needs
    // fewer, so neither adds a decode to the list below.
    key(canvas, Qt::Key_Plus, "+");
    key(canvas, Qt::Key_F, "f");
    QApplication::processEvents();
    // The list is read directly here, so the test takes the lock that decodeCount() would
    // otherwise take.
    std::lock_guard lock(fixture.mutex);
    EXPECT_EQ(fixture.decodes, (std::vector<std::pair<std::string, int>>{
                                   {"scan.jpg", 400}, {"scan.jpg", screenSide}, {"scan.jpg", 2000}}));
}

TEST(CanvasRenderer, AnAdjustmentOfADetailDecodeShowsTheFirstDecodeFirstAndKeepsTheDetail) {
    Fixture fixture;
    QObject owner;
    std::vector<std::pair<QSize, int>> shown;  // size and red of every picture handed over
    // The owner, the list and the fixture are declared before the renderer and so outlive it, as
    // it works with all three.
    CanvasRenderer renderer(
        &owner,
        [&](std::optional<DecodedImage> picture, const std::string&) {
            shown.emplace_back(picture->image.size(), picture->image.pixelColor(5, 5).red());
        },
        fixture.decoder);
    const auto file = fixture.file("scan.jpg");
    renderer.update(file, {}, 400);
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    renderer.update(file, {}, 2000);  // zoomed in: decoded in detail
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));

    renderer.update(file, {.brightness = 0.1}, 2000);
    // One adjustment hands over two pictures, so the count goes from 2 to 4: first the 400-pixel
    // decode brightened, then the detailed one.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 4; }));
    renderer.update(file, {}, 2000);  // taken back: the kept detail, unchanged
    // Without an adjustment there is nothing to compute, so the kept detail comes back in a single
    // step and no small picture precedes it.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 5; }));
    QApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<std::pair<QSize, int>>{{{400, 200}, 100},
                                                         {{2000, 1000}, 100},
                                                         {{400, 200}, 126},  // the quick answer first
                                                         {{2000, 1000}, 126},
                                                         {{2000, 1000}, 100}}));
    // One decode at 400 and one at 2000; the adjusted pictures were made from these two.
    EXPECT_EQ(fixture.decodeCount(), 2);
}

TEST(ZoomableImage, TheBarSendsCommandsAndReadsOutTheZoom) {
    Fixture fixture;
    QWidget window;
    window.resize(400, 300);
    auto* image = new ZoomableImage(fixture.file("scan.jpg"), &window, &fixture.decoder);
    // Decoding waits for a size because the view's long side decides how many pixels to ask for. A
    // request made now would show up as an extra entry before the 400 checked below.
    EXPECT_EQ(fixture.decodeCount(), 0);  // the view has no size yet: nothing to decode for
    image->resize(400, 300);
    EXPECT_EQ(image->zoomText(), "Fit");  // until the canvas first reports
    window.show();
    ASSERT_TRUE(waitUntil([&] { return image->zoomText() == "Fit 20%"; }));
    EXPECT_EQ(fixture.decodes.front(), (std::pair<std::string, int>{"scan.jpg", 400}));
    EXPECT_EQ(image->accessibleName(), QStringLiteral("Document image, Fit 20%. Scroll or pinch to zoom, drag to pan."));
    image->send(CanvasCommand::Kind::actual);
    // Ids start at 1 for the first command sent, and the bar's commands name no pane.
    EXPECT_EQ(image->command(), (CanvasCommand{1, CanvasCommand::Kind::actual, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return image->zoomText() == "100%"; }));
    image->send(CanvasCommand::Kind::fit);
    EXPECT_EQ(image->command().id, 2);
    ASSERT_TRUE(waitUntil([&] { return image->zoomText() == "Fit 20%"; }));
    // The bar sits in the bottom-right corner, 8 points in.
    EXPECT_EQ(image->bar().geometry().right(), 400 - 8 - 1);
    // QRect's right() and bottom() give the last pixel inside the rectangle, hence the extra 1:
    // 391 across and 291 down.
    EXPECT_EQ(image->bar().geometry().bottom(), 300 - 8 - 1);

    // Arrow keys are taken by the canvas and reach nothing else.
    EXPECT_TRUE(key(image->canvas(), Qt::Key_Left));

    auto* broken = new ZoomableImage(fixture.file("broken.png"), &window, &fixture.decoder);
    broken->resize(200, 200);
    // Qt does not show a child added to a window that is already visible, so this one needs its
    // own show().
    broken->show();
    ASSERT_TRUE(waitUntil([&] { return broken->zoomText() == "—"; }));
}

namespace {

// Wrapping puts line breaks where spaces were, so texts are compared without spaces. The argument
// is taken by value because remove() changes the string in place.
std::string letters(QString words) { return words.remove(u' ').toStdString(); }

}  // namespace

// A photo cut short or corrupt, and a file that is no picture, as document previews: nothing of
// them is drawn as a picture; words in the picture's place say what is wrong, drawn whole in
// the view, narrow or wide.
TEST(ZoomableImage, ADamagedOrUnreadablePictureIsSaidSoOnThePicturesPlace) {
    TempDir dir;
    ImageDecoder decoder;  // the application's own decoding, through libvips
    struct Case {
        std::string name;
        std::string bytes;
        QString words;
    };
    const Case cases[] = {
        {"recept-ramipril.jpg", zelt::test::cameraPicture("camera-half.jpg"),
         QStringLiteral("The picture in recept-ramipril.jpg is damaged: its data is cut short or corrupt")},
        {"scan.png", zelt::test::cameraPicture("corrupt-data.png"),
         QStringLiteral("The picture in scan.png is damaged: its data is cut short or corrupt")},
        {"note.jpg", "not a picture", QStringLiteral("The picture in note.jpg cannot be read.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::writeBytes(dir / c.name, c.bytes);
        // The wide view and the narrow one make the same words wrap differently; neither may cut
        // them off.
        for (const QSize size : {QSize(600, 400), QSize(180, 240)}) {
            QWidget window;
            window.resize(size);
            auto* image = new ZoomableImage(dir / c.name, &window, &decoder);
            image->resize(size);
            window.show();
            // The refusal text is the sign that decoding has ended. Checking shown() earlier would
            // prove nothing, as it is also empty while a decode still runs.
            ASSERT_TRUE(waitUntil([&] { return !image->canvas().refusal().isEmpty(); }));
            EXPECT_EQ(image->canvas().refusal().toStdString(), c.words.toStdString());
            EXPECT_FALSE(image->canvas().shown());
            EXPECT_EQ(image->zoomText(), "—");
            EXPECT_EQ(zelt::test::drawnLetters(image->canvas()), std::make_pair(letters(c.words), true));
        }
    }
    // The decoder is local to this test, and jobs queued by the closed windows may still use it,
    // so they have to finish before it is destroyed.
    CanvasRenderer::queue().waitForDone();
}
