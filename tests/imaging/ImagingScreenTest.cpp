#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QThreadPool>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Zeltara/Imaging/DicomViewer.hpp"
#include "Zeltara/Imaging/ImagingScreen.hpp"
#include "Zeltara/Imaging/GalleryItem.hpp"
#include "Zeltara/Imaging/ModeCardButton.hpp"
#include "Zeltara/Imaging/RadiographPane.hpp"
#include "Zeltara/Imaging/RadiographViewer.hpp"
#include "Zeltara/Imaging/SliceBrowser.hpp"
#include "Zeltara/Imaging/StudyDetail.hpp"
#include "Zeltara/Imaging/StudyInfoPane.hpp"
#include "Zeltara/Imaging/ViewerHost.hpp"
#include "Zeltara/Views/CanvasRenderer.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/ThumbnailCache.hpp"
#include "Zeltara/Views/WebView.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/JobGate.hpp"

using namespace zeltara;
using zeltara::test::Harness;
using zelt::test::waitUntil;

namespace {

zelt::ImageStack screenStack(const std::string& folder, const std::string& name, int count, bool slices) {
    zelt::ImageStack made{name, folder, {}};
    for (int i = 0; i < count; ++i)
        made.files.push_back(folder + "/" + (slices ? "IM" + std::to_string(1000 + i) : "view" + std::to_string(i)) + ".png");
    return made;
}

zelt::ImagingStudy knee() {
    zelt::ImagingStudy study;
    study.id = study.path = "Discs/Knee";
    study.modality = "MR";
    study.studyDate = "2024-03-05";
    study.imageStacks = {screenStack("Discs/Knee/Cor", "Cor", 4, true)};
    study.viewers = {{"Study · Knee coronal reconstruction", "Discs/Knee/viewer/index.html", std::nullopt}};
    study.dicomSeries = {{3, "Cor PD", "MR", 4}};
    study.reportDocumentIds = {"r1", "r2"};
    study.relatedDocumentIds = std::vector<std::string>{"d1", "d2", "d3"};
    return study;
}

zelt::ImagingStudy chest() {
    zelt::ImagingStudy study;
    study.id = study.path = "Discs/Chest";
    study.modality = "DX";
    study.imageStacks = {screenStack("Discs/Chest", "Images", 2, false)};
    return study;
}

struct Screen {
    Harness harness;
    AppModel& model;
    Screen() : model(harness.startAndSettle()) {}
    ~Screen() { zelt::test::drainJobs(); }
    void load(std::vector<zelt::ImagingStudy> studies) {
        model.studies = std::move(studies);
        model.revision = model.revision() + 1;
    }
};

// A small PNG of one grey level.
std::string greyPicture(int grey) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(grey, grey, grey));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

int greyOf(const QImage& image) { return image.isNull() ? -1 : qRed(image.pixel(image.width() / 2, image.height() / 2)); }

std::vector<std::string> cardIds(const StudyDetail& detail) {
    std::vector<std::string> ids;
    for (const auto* button : detail.cardButtons()) ids.push_back(button->card().id);
    return ids;
}

}  // namespace

TEST(ImagingScreen, EmptyStateThenSelectionRepairAndDetailByStudy) {
    Screen screen;
    screen.model.selection = SidebarItem::imaging;
    ImagingScreen view(screen.model);
    view.resize(1100, 700);
    view.show();
    EXPECT_EQ(view.detail(), nullptr);
    EXPECT_EQ(view.emptyState().title(), QStringLiteral("No imaging studies yet"));
    EXPECT_TRUE(view.emptyState().description().startsWith(QStringLiteral("Put a radiology CD folder")));

    // A stale selection is replaced by the first study once a reload brings studies.
    screen.model.imagingStudyID = std::string("Discs/Gone");
    screen.load({knee(), chest()});
    EXPECT_EQ(screen.model.imagingStudyID(), std::optional<std::string>("Discs/Knee"));
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(view.detail()->study().id, "Discs/Knee");
    ASSERT_EQ(view.rows().size(), 2u);
    EXPECT_EQ(view.rows()[0].date, "5 Mar 2024");
    EXPECT_TRUE(view.rows()[0].has3D);
    EXPECT_EQ(view.rows()[1].accessible, chest().displayTitle() + ", Undated");
    EXPECT_EQ(view.list().selectedId(), std::optional<std::string>("Discs/Knee"));

    // A reload that keeps the study keeps the detail and its mode.
    StudyDetail* first = view.detail();
    first->setMode("info");
    auto reloaded = knee();
    reloaded.institution = "Clinic";
    screen.load({reloaded, chest()});
    EXPECT_EQ(view.detail(), first);
    EXPECT_EQ(first->mode(), "info");
    EXPECT_EQ(first->study().institution, std::optional<std::string>("Clinic"));

    // Choosing a row builds a fresh detail with the study's default mode.
    emit view.list().rowSelected("Discs/Chest");
    EXPECT_EQ(screen.model.imagingStudyID(), std::optional<std::string>("Discs/Chest"));
    ASSERT_NE(view.detail(), first);
    ASSERT_TRUE(waitUntil([&] { return view.detail()->mode() == "pictures"; }));
    EXPECT_NE(dynamic_cast<RadiographViewer*>(view.detail()->content()), nullptr);
}

// A disc unpacked from an old archive names its pictures in Latin-1, two of them alike but for
// the letter that is not UTF-8: after the scan, the screen shows the first picture, and the
// gallery each one's own thumbnail, also when they come from the cache.
TEST(ImagingScreen, PicturesNamedInLatin1OpenFromTheScannedDisc) {
    Harness harness;
    harness.put("MR/DICOM/DICOMDIR", "");
    harness.put("MR/Kolen\xE1/lev\xE1.png", greyPicture(60));
    harness.put("MR/Kolen\xE1/lev\xE9.png", greyPicture(180));
    // Of one size, and of one time as an archive unpacks them.
    const std::filesystem::path folder = harness.root / "MR/Kolen\xE1";
    ASSERT_EQ(std::filesystem::file_size(folder / "lev\xE1.png"), std::filesystem::file_size(folder / "lev\xE9.png"));
    std::filesystem::last_write_time(folder / "lev\xE9.png", std::filesystem::last_write_time(folder / "lev\xE1.png"));
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.studies().size(), 1u);
    model.selection = SidebarItem::imaging;
    ImagingScreen view(model);
    view.resize(1366, 768);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.detail() && view.detail()->mode() == "pictures"; }));
    auto* viewer = dynamic_cast<RadiographViewer*>(view.detail()->content());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->state().files,
              (std::vector<std::string>{"MR/Kolen\xE1/lev\xE1.png", "MR/Kolen\xE1/lev\xE9.png"}));
    EXPECT_TRUE(waitUntil([&] { return viewer->pane(0).canvas().shown().has_value(); }));
    EXPECT_EQ(greyOf(viewer->pane(0).canvas().shown()->image), 60);
    EXPECT_TRUE(waitUntil([&] { return !viewer->galleryItem(1).thumbnail().isNull(); }));
    EXPECT_EQ(greyOf(viewer->galleryItem(0).thumbnail()), 60);
    EXPECT_EQ(greyOf(viewer->galleryItem(1).thumbnail()), 180);
    EXPECT_EQ(viewer->galleryItem(1).text(), QStringLiteral("Lev\uFFFD"));  // shown made valid

    viewer->galleryItem(1).click();
    EXPECT_TRUE(waitUntil([&] { return greyOf(viewer->pane(0).canvas().shown()->image) == 180; }));

    // Shown again, the gallery takes the thumbnails from the cache, each still its own.
    view.detail()->setMode("info");
    view.detail()->setMode("pictures");
    auto* again = dynamic_cast<RadiographViewer*>(view.detail()->content());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(greyOf(again->galleryItem(0).thumbnail()), 60);
    EXPECT_EQ(greyOf(again->galleryItem(1).thumbnail()), 180);
    CanvasRenderer::queue().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

// The first click on a study of many pictures changes the screen and paints it while none of
// its pictures is decoded yet; they come as their decodes end. Qt's raster engine runs the
// pieces of a large fill or a scaled picture on the global thread pool and waits for them on the
// window's thread: with the pool full of decodes every paint waited until they ended.
TEST(ImagingScreen, TheFirstClickOnAStudyPaintsBeforeItsPicturesAreDecoded) {
    Harness harness;
    harness.put("CT/DICOM/DICOMDIR", "");
    harness.put("CT/Views/view.png", greyPicture(60));
    harness.put("MR/DICOM/DICOMDIR", "");
    // More pictures than the global pool has threads: their decodes could fill it.
    const int count = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (int i = 0; i < count; ++i) harness.put("MR/Photos/photo " + std::to_string(100 + i) + ".png", greyPicture(180));
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.studies().size(), 2u);
    std::string small;
    std::string large;
    for (const auto& study : model.studies()) (study.pictureFiles().size() == 1 ? small : large) = study.id;
    model.imagingStudyID = small;

    zelt::test::JobGate gate;
    ThumbnailCache& cache = ThumbnailCache::shared();
    cache.clear();
    cache.setDecoder([&gate](const std::filesystem::path& file, int maxPixel) {
        if (file.string().find("/MR/") != std::string::npos) gate.wait();
        return ThumbnailCache::decode(file, maxPixel);
    });
    model.selection = SidebarItem::imaging;
    ImagingScreen view(model);
    view.resize(1366, 768);
    view.show();
    ASSERT_TRUE(waitUntil([&] {
        auto* viewer = view.detail() ? dynamic_cast<RadiographViewer*>(view.detail()->content()) : nullptr;
        return viewer && !viewer->galleryItem(0).thumbnail().isNull() && viewer->pane(0).canvas().shown();
    }));

    // Should the window's thread wait for the held decodes, the gate opens after the patience:
    // the test then fails instead of hanging.
    std::mutex lock;
    std::condition_variable paintedChanged;
    bool painted = false;
    std::atomic<bool> forced{false};
    std::thread rescue([&] {
        std::unique_lock held(lock);
        if (paintedChanged.wait_for(held, zelt::test::patience, [&] { return painted; })) return;
        forced = true;
        gate.open();
    });
    const QRect row = view.list().entryRect(*view.list().layout().entryOf(large));
    QWidget* rows = view.list().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, row.center(), rows->mapToGlobal(row.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, row.center(), rows->mapToGlobal(row.center()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
    const QImage shot = view.grab().toImage();
    {
        std::lock_guard done(lock);
        painted = true;
    }
    paintedChanged.notify_all();
    rescue.join();
    EXPECT_FALSE(forced) << "the window waited for the pictures' decodes";
    EXPECT_FALSE(shot.isNull());
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(view.detail()->study().id, large);
    auto* viewer = dynamic_cast<RadiographViewer*>(view.detail()->content());
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->state().files.size(), std::size_t(count));
    if (!forced) {
        EXPECT_TRUE(viewer->galleryItem(0).thumbnail().isNull());
    }

    gate.open();
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < count; ++i)
            if (viewer->galleryItem(i).thumbnail().isNull()) return false;
        return true;
    }));
    EXPECT_EQ(greyOf(viewer->galleryItem(count - 1).thumbnail()), 180);
    zelt::test::drainJobs();
    CanvasRenderer::queue().waitForDone();
    cache.setDecoder({});
    cache.clear();
}

// A disc's pictures one pixel thin, or five: the screen shows the first and the gallery a
// thumbnail of each. libjpeg's reduction while decoding, chosen by the long side alone, left such
// a picture no row, and libvips 8.14 then ended the process at every start. Shown in a process of
// its own, so that such an end fails this test, not the suite.
namespace {
[[noreturn]] void showThinPicturesAndExit() {
    int code = 0;
    {
        Harness harness;
        harness.put("CT/DICOM/DICOMDIR", "");
        const std::filesystem::path folder = harness.root / "CT/Views";
        std::filesystem::create_directories(folder);
        zelt::test::writePicture(folder / "1 strip.jpg",
                                 zelt::test::splitPicture(1000, 1, {250, 20, 20}, {20, 20, 250}));
        zelt::test::writePicture(folder / "2 band.jpg",
                                 zelt::test::splitPicture(2000, 5, {250, 20, 20}, {20, 20, 250}));
        AppModel& model = harness.startAndSettle();
        model.selection = SidebarItem::imaging;
        ImagingScreen view(model);
        view.resize(1366, 768);
        view.show();
        const auto viewer = [&] {
            return view.detail() && view.detail()->mode() == "pictures"
                       ? dynamic_cast<RadiographViewer*>(view.detail()->content())
                       : nullptr;
        };
        const bool shown = waitUntil([&] {
            RadiographViewer* pictures = viewer();
            return pictures && pictures->state().files.size() == 2 && pictures->pane(0).canvas().shown() &&
                   !pictures->galleryItem(0).thumbnail().isNull() && !pictures->galleryItem(1).thumbnail().isNull();
        });
        if (!shown) {
            std::fprintf(stderr, "%zu studies; the pictures were not shown\n", model.studies().size());
            code = 1;
        }
        CanvasRenderer::queue().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }
    std::_Exit(code);
}
}  // namespace

TEST(ImagingScreen, PicturesOnePixelThinAreShownWithTheirThumbnails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showThinPicturesAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(ImagingScreen, CompactLayoutNarrowsTheList) {
    Screen screen;
    screen.load({knee()});
    ImagingScreen view(screen.model);
    view.resize(1100, 700);
    view.show();
    const QWidget* pane = view.list().parentWidget();
    EXPECT_EQ(pane->maximumWidth(), 300);
    screen.model.imagingCompact = true;
    EXPECT_TRUE(view.compact());
    EXPECT_EQ(pane->minimumWidth(), 150);
    EXPECT_EQ(pane->maximumWidth(), 176);
    screen.model.imagingCompact = false;
    EXPECT_EQ(pane->maximumWidth(), 300);
}

TEST(StudyDetail, RequestsAreUsedOnceAndUnknownOnesKeepTheMode) {
    Screen screen;
    screen.model.selection = SidebarItem::imaging;
    screen.model.imagingMode = std::string("3d");
    StudyDetail detail(screen.model, knee());
    EXPECT_EQ(detail.mode(), "");  // chosen when it comes on screen
    detail.resize(1000, 700);
    detail.show();
    EXPECT_EQ(detail.mode(), "Discs/Knee/viewer/index.html");
    EXPECT_EQ(screen.model.imagingMode(), std::nullopt);
    EXPECT_EQ(cardIds(detail), (std::vector<std::string>{"slices", "Discs/Knee/viewer/index.html", "dicom", "info"}));

    const struct {
        const char* request;
        const char* mode;
    } cases[] = {
        {"info", "info"},
        {"pictures", "info"},  // the study has no pictures: the mode stays
        {"slices", "slices"},
        {"3d", "Discs/Knee/viewer/index.html"},
        {"dicom", "dicom"},
    };
    for (const auto& one : cases) {
        screen.model.imagingMode = std::string(one.request);
        EXPECT_EQ(detail.mode(), one.mode) << one.request;
        EXPECT_EQ(screen.model.imagingMode(), std::nullopt) << one.request;
        for (const auto* button : detail.cardButtons())
            EXPECT_EQ(button->isChecked(), button->card().id == one.mode) << one.request;
    }
    EXPECT_NE(dynamic_cast<DicomViewer*>(detail.content()), nullptr);

    // A click on a card chooses its mode.
    detail.cardButtons()[0]->click();
    EXPECT_EQ(detail.mode(), "slices");
    EXPECT_NE(dynamic_cast<SliceBrowser*>(detail.content()), nullptr);
    EXPECT_EQ(detail.cardButtons()[0]->accessibleName(), QStringLiteral("Slices. 4 images"));
}

TEST(StudyDetail, HeaderLinksTheFirstThreeDocumentsAndTheInfoPaneAll) {
    Screen screen;
    screen.model.imagingMode = std::string("info");
    StudyDetail detail(screen.model, knee());
    detail.show();
    const auto links = detail.documentLinks();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]->toolTip(), plainToolTip(QStringLiteral("Report stored with this study")));
    EXPECT_EQ(links[2]->toolTip(), plainToolTip(QStringLiteral("Document dated within three days of this study")));
    EXPECT_EQ(static_cast<QPushButton*>(links[2])->text(), QStringLiteral("d1"));  // not listed: its id

    auto* pane = dynamic_cast<StudyInfoPane*>(detail.content());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->sectionTitles(),
              (std::vector<QString>{"Reports stored with this study", "Documents dated within 3 days of the study",
                                    "DICOM series on the CD", "3D viewers", "Details"}));
    int openButtons = 0;
    for (const auto* button : pane->findChildren<QPushButton*>()) openButtons += button->text() == "Open";
    EXPECT_EQ(openButtons, 5);

    // "Open here" switches to the viewer.
    for (auto* button : pane->findChildren<QPushButton*>()) {
        if (button->text() == "Open here") button->click();
    }
    EXPECT_EQ(detail.mode(), "Discs/Knee/viewer/index.html");
}

TEST(ViewerHost, BlackAwayFromImagingNotFoundWithoutTheFileAndAWebViewOtherwise) {
    Screen screen;
    screen.model.selection = SidebarItem::documents;
    ViewerHost missing(screen.model, "Discs/Knee", "Discs/Knee/viewer/index.html");
    EXPECT_EQ(missing.webView(), nullptr);
    EXPECT_FALSE(missing.showsNotFound());
    screen.model.selection = SidebarItem::imaging;
    EXPECT_TRUE(missing.showsNotFound());

    screen.harness.put("Discs/Knee/viewer/index.html", "<html><body>viewer</body></html>");
    ViewerHost present(screen.model, "Discs/Knee", "Discs/Knee/viewer/index.html");
    ASSERT_NE(present.webView(), nullptr);
    EXPECT_TRUE(present.showsWebView());
    // Leaving the screen shows black over the kept page; coming back shows that page again.
    WebView* const web = present.webView();
    QWebEnginePage* const page = web->view()->page();
    screen.model.selection = SidebarItem::documents;
    EXPECT_FALSE(present.showsWebView());
    EXPECT_FALSE(present.showsNotFound());
    screen.model.selection = SidebarItem::imaging;
    EXPECT_TRUE(present.showsWebView());
    EXPECT_EQ(present.webView(), web);
    EXPECT_EQ(web->view()->page(), page);

    // Another viewer of the study goes into the same view; a missing one shows its path.
    screen.harness.put("Discs/Knee/viewer/other.html", "<html><body>other</body></html>");
    present.setViewer("Discs/Knee", "Discs/Knee/viewer/other.html");
    EXPECT_EQ(present.webView(), web);
    EXPECT_TRUE(waitUntil([&] { return web->view()->url().fileName() == QStringLiteral("other.html"); }));
    present.setViewer("Discs/Knee", "Discs/Knee/viewer/gone.html");
    EXPECT_TRUE(present.showsNotFound());
    EXPECT_EQ(present.findChild<EmptyStateView*>()->description(), QStringLiteral("Discs/Knee/viewer/gone.html"));
}

// Switching to another mode or screen and back keeps the study's one web view and its page:
// WebEngine keeps memory of every page it made, so a new page on each return would grow.
TEST(StudyDetail, SwitchingAwayFromThe3DViewerAndBackKeepsItsWebView) {
    Screen screen;
    screen.harness.put("Discs/Knee/viewer/index.html", "<html><body>viewer</body></html>");
    screen.model.selection = SidebarItem::imaging;
    screen.model.imagingMode = std::string("3d");
    StudyDetail detail(screen.model, knee());
    detail.resize(1000, 700);
    detail.show();
    auto* host = dynamic_cast<ViewerHost*>(detail.content());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->webView(), nullptr);
    const QWebEnginePage* page = host->webView()->view()->page();

    for (const char* other : {"info", "slices", "dicom"}) {
        detail.setMode(other);
        EXPECT_NE(detail.content(), host) << other;
        EXPECT_FALSE(host->isVisible()) << other;
        screen.model.selection = SidebarItem::documents;
        screen.model.selection = SidebarItem::imaging;
        detail.setMode("Discs/Knee/viewer/index.html");
        ASSERT_EQ(detail.content(), host) << other;
        EXPECT_TRUE(host->isVisible()) << other;
        EXPECT_TRUE(host->showsWebView()) << other;
        EXPECT_EQ(host->webView()->view()->page(), page) << other;
    }
    // The modes left behind are gone; only the viewer and the mode shown stay in the detail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int viewers = 0;
    int dicomViewers = 0;
    for (QWidget* widget : detail.findChildren<QWidget*>()) {
        viewers += dynamic_cast<ViewerHost*>(widget) != nullptr;
        dicomViewers += dynamic_cast<DicomViewer*>(widget) != nullptr;
    }
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(dicomViewers, 0);
}
