// The image canvas's hot paths on generated photos, offscreen on a 2560 x 1440 screen: a 12 MP
// JPEG from file to its first picture; a pan and a zoom frame of a 24 MP picture shown at
// 100 % (its full-resolution decode); a brightness and contrast re-render of a fitted 12 MP
// photo through the canvas, and of all its pixels; stepping to a cached neighbouring slice; and the decoded bytes
// two 12 MP pictures hold in compare mode, fitted and at 100 %, beside the cache's budget.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Zeltara/Views/CanvasRenderer.hpp"
#include "Zeltara/Views/ImageCanvas.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"

using namespace zeltara;

namespace {

QTemporaryDir* folder = nullptr;

// A photo-like picture: smooth gradients with fine detail, so the JPEG is of a usual size.
std::filesystem::path photo(const char* name, int width, int height) {
    const std::filesystem::path file = std::filesystem::path(folder->path().toStdString()) / name;
    if (std::filesystem::exists(file)) return file;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int detail = ((x * 7 + y * 13) ^ (x / 3 + y)) & 31;
            line[x] = qRgb((x * 255 / width + detail) & 255, (y * 255 / height + detail) & 255, (x + y) / 40 & 255);
        }
    }
    image.save(QString::fromStdString(file.string()), file.extension() == ".png" ? "PNG" : "JPEG", 90);
    return file;
}

// Runs the event loop until `done`, sleeping between events so that waiting costs no CPU time.
template <typename Done>
bool waitFor(Done done) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;  // wakes the loop now and then, should no event come
    tick.start(50);
    while (!done()) {
        if (timer.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool spin(ImageCanvas& canvas, bool fullSize) {
    return waitFor([&] { return canvas.shown() && (!fullSize || canvas.shown()->isFullSize()); });
}

void BM_FirstPicture12MP(benchmark::State& state) {
    const auto file = photo("photo-12mp.jpg", 4000, 3000);
    QImage frame(1280, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        ImageDecoder decoder;  // nothing cached: the file is read and decoded each time
        ImageCanvas canvas(false, nullptr, &decoder);
        canvas.resize(1280, 800);
        canvas.update({.file = file});
        if (!spin(canvas, false)) state.SkipWithError("no picture");
        canvas.render(&frame);
        state.counters["decoded_MP"] = canvas.shown()->image.width() * double(canvas.shown()->image.height()) / 1e6;
        CanvasRenderer::queue().waitForDone();
    }
}
// CPU time counts every thread: the decode runs on the canvas's queue and libvips's workers.
BENCHMARK(BM_FirstPicture12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(5);

struct Zoomed {
    ImageDecoder decoder;
    ImageCanvas canvas{false, nullptr, &decoder};
    QImage frame{1280, 800, QImage::Format_RGB32};

    explicit Zoomed(const std::filesystem::path& file) {
        canvas.resize(1280, 800);
        canvas.update({.file = file});
        spin(canvas, false);
        canvas.update({.file = file, .command = CanvasCommand{1, CanvasCommand::Kind::actual, std::nullopt}});
        spin(canvas, true);
    }
    ~Zoomed() { CanvasRenderer::queue().waitForDone(); }
};

void BM_PanFrame24MP(benchmark::State& state) {
    Zoomed zoomed(photo("photo-24mp.jpg", 6000, 4000));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 400), QPointF(600, 400), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&zoomed.canvas, &press);
    double x = 600;
    double step = 3;
    for (auto _ : state) {
        x += step;
        if (x > 900 || x < 300) step = -step;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 400), QPointF(x, 400), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&zoomed.canvas, &move);
        zoomed.canvas.render(&zoomed.frame);
    }
    state.counters["decoded_MP"] = zoomed.canvas.shown()->image.width() * double(zoomed.canvas.shown()->image.height()) / 1e6;
}
BENCHMARK(BM_PanFrame24MP)->Unit(benchmark::kMillisecond);

void BM_ZoomFrame24MP(benchmark::State& state) {
    Zoomed zoomed(photo("photo-24mp.jpg", 6000, 4000));
    int direction = 120;
    int turns = 0;
    for (auto _ : state) {
        if (++turns % 8 == 0) direction = -direction;
        QWheelEvent wheel(QPointF(640, 400), QPointF(640, 400), QPoint(), QPoint(0, direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&zoomed.canvas, &wheel);
        zoomed.canvas.render(&zoomed.frame);
    }
}
BENCHMARK(BM_ZoomFrame24MP)->Unit(benchmark::kMillisecond);

// A brightness drag over a 12 MP photo fitted in the view: from the owner's new adjustment to
// the adjusted picture handed to the canvas (the queue adjusts the decode the view shows).
void BM_BrightnessReRender12MP(benchmark::State& state) {
    const auto file = photo("photo-12mp.jpg", 4000, 3000);
    ImageDecoder decoder;
    ImageCanvas canvas(false, nullptr, &decoder);
    canvas.resize(1280, 800);
    canvas.update({.file = file});
    spin(canvas, false);
    double brightness = 0;
    for (auto _ : state) {
        brightness = brightness > 0.4 ? -0.4 : brightness + 0.01;
        const QImage before = canvas.shown()->image;
        canvas.update({.file = file, .adjustment = {brightness, 1.3, false}});
        if (!waitFor([&] { return canvas.shown()->image.constBits() != before.constBits(); })) {
            state.SkipWithError("no re-render");
        }
    }
    state.counters["adjusted_MP"] = canvas.shown()->image.width() * double(canvas.shown()->image.height()) / 1e6;
    CanvasRenderer::queue().waitForDone();
}
BENCHMARK(BM_BrightnessReRender12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same adjustment of all 12 MP at once, as a detail decode at 100 % finally shows it.
void BM_AdjustAllPixels12MP(benchmark::State& state) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(QColor(120, 110, 100));
    double brightness = 0;
    for (auto _ : state) {
        brightness = brightness > 0.4 ? -0.4 : brightness + 0.01;
        benchmark::DoNotOptimize(ImageAdjustment{brightness, 1.3, false}.applied(picture));
    }
}
BENCHMARK(BM_AdjustAllPixels12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_CachedNeighbourSlice(benchmark::State& state) {
    std::vector<std::filesystem::path> slices;
    for (int i = 0; i < 3; ++i) slices.push_back(photo(("slice" + std::to_string(i) + ".png").c_str(), 512, 512));
    ImageDecoder decoder;
    for (const auto& slice : slices) decoder.image(slice, 2560);
    QImage frame(900, 700, QImage::Format_RGB32);
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % 3;
        const auto picture = decoder.image(slices[std::size_t(index)], 2560);  // a hit: stat and look-up
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(frame.rect(), Qt::black);
        painter.drawImage(QRectF(100, 0, 700, 700), picture->image);
    }
    state.counters["decodes"] = decoder.decodeCount();
}
BENCHMARK(BM_CachedNeighbourSlice)->Unit(benchmark::kMillisecond);

void BM_CompareBudget12MP(benchmark::State& state) {
    const auto a = photo("photo-12mp.jpg", 4000, 3000);
    const auto b = photo("photo-12mp-b.jpg", 4000, 3000);
    for (auto _ : state) {
        ImageDecoder decoder;
        ImageCanvas left(false, nullptr, &decoder);
        ImageCanvas right(false, nullptr, &decoder);
        for (auto* canvas : {&left, &right}) canvas->resize(640, 800);
        left.update({.file = a});
        right.update({.file = b});
        spin(left, false);
        spin(right, false);
        state.counters["fitted_MiB"] = double(decoder.totalCost()) / (1 << 20);
        const CanvasCommand actual{1, CanvasCommand::Kind::actual, std::nullopt};
        left.update({.file = a, .command = actual});
        right.update({.file = b, .command = actual});
        spin(left, true);
        spin(right, true);
        state.counters["at_100_MiB"] = double(decoder.totalCost()) / (1 << 20);
        state.counters["budget_MiB"] = double(decoder.costLimit()) / (1 << 20);
        CanvasRenderer::queue().waitForDone();
    }
}
BENCHMARK(BM_CompareBudget12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir screen;
    const QString config = screen.filePath(QStringLiteral("screen.json"));
    std::ofstream(config.toStdString())
        << R"({"screens":[{"name":"Screen","x":0,"y":0,"width":2560,"height":1440,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    const std::string platform = "offscreen:configfile=" + config.toStdString();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
    QApplication app(argc, argv);
    QTemporaryDir pictures;
    folder = &pictures;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CanvasRenderer::queue().waitForDone();
    return 0;
}
