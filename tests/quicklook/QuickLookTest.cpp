#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTest>

#include <csignal>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "Zeltara/QuickLook/FittedImage.hpp"
#include "Zeltara/QuickLook/PreviewContent.hpp"
#include "Zeltara/QuickLook/QuickLookSheet.hpp"
#include <QPdfView>
#include "tests/support/CameraPictures.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zeltara::quicklook;
using zelt::test::waitUntil;

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// One file of each kind the preview tells apart.
struct Files {
    zelt::test::TempDir dir;
    fs::path picture = dir / "scan.png";
    fs::path wide = dir / "panorama.jpg";
    fs::path pdf = dir / "letter.pdf";
    fs::path text = dir / "note.txt";
    fs::path csv = dir / "readings.csv";
    fs::path archive = dir / "export.zip";
    fs::path unnamed = dir / "DICOMDIR";
    fs::path missing = dir / "gone.pdf";

    Files() {
        QImage small(40, 30, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        small.save(QString::fromStdString(picture.string()));
        QImage large(3000, 1000, QImage::Format_RGB32);
        large.fill(Qt::darkRed);
        large.save(QString::fromStdString(wide.string()), "JPG");
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("Blood count"));
        painter.end();
        write(text, "Blood pressure 128/82\n");
        write(csv, "date,systolic\n2024-03-05,128\n");
        write(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        write(unnamed, std::string(128, '\0') + "DICM");
    }
};

TEST(QuickLook, TellsTheKindOfPreviewByTheFile) {
    Files files;
    const std::pair<fs::path, PreviewKind> cases[]{
        {files.picture, PreviewKind::image}, {files.wide, PreviewKind::image},  {files.pdf, PreviewKind::pdf},
        {files.text, PreviewKind::text},     {files.csv, PreviewKind::text},    {files.archive, PreviewKind::other},
        {files.unnamed, PreviewKind::other}, {files.missing, PreviewKind::missing}, {files.dir.path(), PreviewKind::missing},
    };
    for (const auto& [file, kind] : cases) EXPECT_EQ(previewKind(file), kind) << file;
}

TEST(QuickLook, ReadsTheBeginningOfATextWithoutSplittingACharacter) {
    zelt::test::TempDir dir;
    const fs::path file = dir / "text.txt";
    // "ab", then the euro sign (three bytes), then "c": six bytes.
    write(file, "ab\xE2\x82\xAC" "c");
    struct Case {
        std::size_t limit;
        std::string text;
        bool truncated;
    };
    const Case cases[]{
        {2, "ab", true},          {3, "ab", true},  {4, "ab", true},
        {5, "ab\xE2\x82\xAC", true}, {6, "ab\xE2\x82\xAC" "c", false}, {100, "ab\xE2\x82\xAC" "c", false},
    };
    for (const Case& c : cases) {
        const TextPreview preview = readTextPreview(file, c.limit);
        EXPECT_EQ(preview.text, c.text) << c.limit;
        EXPECT_EQ(preview.truncated, c.truncated) << c.limit;
        EXPECT_FALSE(preview.failed);
    }
    EXPECT_TRUE(readTextPreview(dir / "gone.txt").failed);
}

TEST(QuickLook, ShowsEachKindAndAPictureOnlyAsLargeAsItNeeds) {
    Files files;
    QuickLookSheet picture(files.wide);
    auto* image = picture.findChild<FittedImage*>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(waitUntil([&] { return image->isLoaded(); }));
    // Decoded already reduced: never the file's 3000 pixels.
    EXPECT_EQ(image->decodedSize(), QSize(FittedImage::bound, FittedImage::bound / 3));

    QuickLookSheet pdf(files.pdf);
    ASSERT_TRUE(waitUntil([&] { return pdf.findChild<QPdfView*>() != nullptr; }));
    EXPECT_TRUE(pdf.problem().isEmpty());
    zelt::test::encryptPDF(files.pdf, files.dir / "locked.pdf", "tajné");
    QuickLookSheet locked(files.dir / "locked.pdf");
    ASSERT_TRUE(waitUntil([&] { return !locked.problem().isEmpty(); }));
    EXPECT_EQ(locked.problem(), QStringLiteral("This PDF is protected by a password."));

    QuickLookSheet text(files.text);
    auto* view = text.findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->toPlainText().isEmpty(); }));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Blood pressure 128/82\n"));

    QuickLookSheet other(files.archive);
    EXPECT_EQ(other.kind(), PreviewKind::other);
    EXPECT_TRUE(other.problem().isEmpty());
    QuickLookSheet missing(files.missing);
    EXPECT_EQ(missing.problem(), QStringLiteral("The file could not be found."));

    // A picture whose data ends after its signature.
    write(files.dir / "broken.png", "\x89PNG\r\n\x1a\nnothing more");
    QuickLookSheet unreadable(files.dir / "broken.png");
    EXPECT_EQ(unreadable.kind(), PreviewKind::image);
    ASSERT_TRUE(waitUntil([&] { return !unreadable.problem().isEmpty(); }));
    EXPECT_EQ(unreadable.problem(), QStringLiteral("The picture could not be read."));

    // A photo cut short: said to be damaged, never shown in part.
    write(files.dir / "cut.jpg", zelt::test::cameraPicture("camera-half.jpg"));
    QuickLookSheet cut(files.dir / "cut.jpg");
    ASSERT_TRUE(waitUntil([&] { return !cut.problem().isEmpty(); }));
    EXPECT_EQ(cut.problem(), QStringLiteral("The picture in cut.jpg is damaged: its data is cut short or corrupt"));
    EXPECT_FALSE(cut.findChild<FittedImage*>()->isLoaded());
}

// A file that a file server has granted a client a lease on: an ordinary open of it waits until
// the holder lets go (or until the kernel breaks the lease, some 45 s later), while an open that
// does not block is refused at once. Like a named pipe put in a document's place, and unlike
// one, it is a regular file when the preview decides what the file is, so it shows whether the
// PDF itself is opened in a way that may wait.
class LeasedFile final {
public:
    explicit LeasedFile(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        // The holder is told by SIGIO that someone wants the file; its default ends the process.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGIO, &ignore, &previous_);
        held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0;
    }
    ~LeasedFile() {
        if (fd_ >= 0) ::close(fd_);
        ::sigaction(SIGIO, &previous_, nullptr);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    bool held() const { return held_; }
    void letGo() const { ::fcntl(fd_, F_SETLEASE, F_UNLCK); }

private:
    int fd_;
    bool held_ = false;
    struct sigaction previous_ {};
};

TEST(QuickLook, APdfWhoseOpenWouldWaitIsNeverWaitedOn) {
    Files files;
    const fs::path piped = zelt::test::namedPipe(files.dir / "piped.pdf");
    const LeasedFile leased(files.pdf);
    if (!leased.held()) GTEST_SKIP() << "this file system grants no leases";
    const std::pair<fs::path, std::string> cases[]{
        {piped, "The file could not be found."},
        {files.pdf, "The PDF could not be read."},
    };
    for (const auto& [file, problem] : cases) {
        SCOPED_TRACE(file.filename());
        // Opened as the main window opens it, on this thread: should the preview wait, the
        // watcher lets it go, so that the test fails instead of hanging.
        std::promise<void> built;
        const auto watcher = std::async(std::launch::async, [&leased, &piped, shown = built.get_future()] {
            if (shown.wait_for(zelt::test::patience) == std::future_status::ready) return;
            leased.letGo();
            zelt::test::letReadersGo(piped);
        });
        QuickLookSheet sheet(file);
        built.set_value();
        sheet.show();
        ASSERT_TRUE(waitUntil([&] { return !sheet.problem().isEmpty() || sheet.findChild<QPdfView*>(); }));
        EXPECT_EQ(sheet.problem().toStdString(), problem) << "the preview waited for the file";
    }
}

TEST(QuickLook, SpaceAndEscapeCloseThePreview) {
    Files files;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        QuickLookSheet sheet(files.text);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QTest::keyClick(&sheet, key);
        EXPECT_FALSE(sheet.isVisible()) << key;
    }
}

}  // namespace
