// The study detail's 3D mode left and entered again: a disc's HTML viewer (24 slices of 256 x
// 256 pixels, paged by its script) in the Imaging screen's viewer host, shown in a window; the
// main window's screen switched to Documents and back to Imaging `--switches` times (20), each
// time until the web view is hidden, then until it shows again (after loading its page, when it
// is a new one) and has drawn. It
// prints the resident memory of this program and, apart, of WebEngine's helper processes (the
// page's renderer lives there) after switch 1 and after the last, with the growth between, and
// the wall and processor time of the run. Offscreen unless the caller's environment names a
// platform (QT_QPA_PLATFORM=xcb with DISPLAY for a real X server).
//   zelt_viewer3d_bench [--switches N]

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEngineView>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Imaging/ViewerHost.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/WebView.hpp"
#include "tests/model/ModelHarness.hpp"

namespace {

namespace fs = std::filesystem;

const std::string studyFolder = "Discs/CT";
const std::string viewerPage = "Discs/CT/3D/viewer.html";

// The disc's viewer: a slice picture and a slider, the script paging through the slices.
void writeViewer(const fs::path& root) {
    const fs::path folder = root / "Discs" / "CT" / "3D";
    fs::create_directories(folder / "slices");
    for (int slice = 0; slice < 24; ++slice) {
        QImage picture(256, 256, QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) line[x] = static_cast<uchar>((x * y + slice * 37) & 0xff);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", slice + 1);
        picture.save(QString::fromStdString((folder / "slices" / name).string()));
    }
    std::ofstream(folder / "viewer.html") << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #0b0d10; color: #d8dde3; font: 13px sans-serif; }
img { height: 90%; display: block; margin: auto; }
</style></head><body>
<input id="slider" type="range" min="1" max="24" value="12">
<img id="slice" alt="slice">
<script>
const slider = document.getElementById('slider');
const picture = document.getElementById('slice');
function show(n) { slider.value = n; picture.src = 'slices/' + String(n).padStart(2, '0') + '.png'; }
slider.addEventListener('input', () => show(Number(slider.value)));
let n = 12;
setInterval(() => { n = n % 24 + 1; show(n); }, 50);
show(n);
</script></body></html>
)";
}

// Kilobytes of resident memory of process `pid` (0 when it is gone).
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The processes started by `pid` and by those, in turn.
std::vector<pid_t> descendants(pid_t pid) {
    std::vector<pid_t> found;
    std::vector<pid_t> pending{pid};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", error)) {
            std::ifstream children(task.path() / "children");
            pid_t child = 0;
            while (children >> child) {
                found.push_back(child);
                pending.push_back(child);
            }
        }
    }
    return found;
}

struct Memory {
    long self = 0;     // KiB
    long helpers = 0;  // KiB
};

Memory memory() {
    Memory now{residentKiB(::getpid()), 0};
    for (const pid_t child : descendants(::getpid())) now.helpers += residentKiB(child);
    return now;
}

std::string mb(long kib) { return zelt::numbers::fixed(static_cast<double>(kib) / 1024.0, 1) + " MB"; }
std::string signedMb(long kib) { return (kib >= 0 ? "+" : "") + mb(kib); }

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop until `done` or 30 s; false on the timeout.
template <class Done>
bool spinUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void spinFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows Imaging until the host's page shows, has loaded (the first time) and has drawn a few
// frames.
bool enter(zeltara::AppModel& model, zeltara::ViewerHost& host) {
    model.selection = zeltara::SidebarItem::imaging;
    zeltara::WebView* web = host.webView();
    if (!web || !host.showsWebView()) return false;
    static zeltara::WebView* loadedView = nullptr;
    if (web != loadedView) {
        bool loaded = false;
        const auto connection = QObject::connect(web->view(), &QWebEngineView::loadFinished, web,
                                                 [&loaded](bool ok) { loaded = loaded || ok; });
        const bool finished = spinUntil([&] { return loaded; });
        QObject::disconnect(connection);
        if (!finished) return false;
        loadedView = web;
    }
    spinFor(500);  // the page pages through its slices meanwhile
    return true;
}

bool leave(zeltara::AppModel& model, zeltara::ViewerHost& host) {
    model.selection = zeltara::SidebarItem::documents;
    if (!spinUntil([&] { return !host.showsWebView(); })) return false;
    spinFor(300);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int switches = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--switches") == 0) switches = std::max(2, std::atoi(argv[++i]));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // WebEngine refuses to start as root with its sandbox.
    if (::geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    zelt::calendar::pinLocalZone();
    // As the application does: the web view shares the window's GL contexts.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zeltara::look::apply(app, zeltara::Appearance::light);

    zeltara::test::Harness harness;
    zeltara::AppModel& model = harness.startAndSettle();
    writeViewer(harness.root);
    model.selection = zeltara::SidebarItem::imaging;

    QWidget window;
    window.resize(1000, 700);
    auto* host = new zeltara::ViewerHost(model, studyFolder, viewerPage, &window);
    host->resize(window.size());
    window.show();

    const auto wall = std::chrono::steady_clock::now();
    const double processor = processorSeconds();
    if (!enter(model, *host)) {
        std::cerr << "the viewer's page did not load\n";
        return 1;
    }
    Memory first;
    Memory last;
    for (int i = 1; i <= switches; ++i) {
        if (!leave(model, *host) || !enter(model, *host)) {
            std::cerr << "switch " << i << " did not finish\n";
            return 1;
        }
        const Memory now = memory();
        if (i == 1) first = now;
        last = now;
        if (i == 1 || i % 5 == 0)
            std::cout << "after switch " << i << ": this program " << mb(now.self) << ", WebEngine helpers "
                      << mb(now.helpers) << "\n";
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    std::cout << "growth from switch 1 to switch " << switches << ": this program " << signedMb(last.self - first.self)
              << ", WebEngine helpers " << signedMb(last.helpers - first.helpers) << " (goal: no growth)\n"
              << "run: " << zelt::numbers::fixed(wallSeconds, 1) << " s wall, "
              << zelt::numbers::fixed(processorSeconds() - processor, 1) << " s processor (this program)\n";
    delete host;
    return 0;
}
