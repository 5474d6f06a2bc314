#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <stop_token>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/ProgramEnvironment.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// How many documents the library's index holds as far as a reader sees; -1 while it cannot be
// read (a write in progress).
long long indexedDocuments(const zelt::LibraryPaths& paths) {
    try {
        return zelt::Library(paths, true).db().scalar("SELECT COUNT(*) FROM documents", {});
    } catch (const zelt::DatabaseError&) {
        return -1;
    }
}

// A picture's run (scripts/run without a display) that found the library alone writes it as
// the application does: it removes leftovers and scans. A Zelt started meanwhile waits until
// the run has ended, as it waits for an unattended run that brings the library up to date, so
// that two processes never write one library.
TEST(PictureRun, AZeltStartedDuringAPicturesRunWaitsUntilTheRunEnds) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    const zelt::LibraryPaths paths(root);
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\n");
    zelt::Library(paths, false).scan();
    zelt::test::put(root / "Labs/2026-10-02 Urine.txt", "Urine\n");

    QProcess picture;
    picture.setProcessEnvironment(programEnvironment(root, dir / "home"));
    // The picture is taken long after the test has ended the run.
    picture.start(ZELT_ZELTARA_PROGRAM, {"-snapshot", QString::fromStdString((dir / "window.png").string()),
                                         "-snapshotDelay", "3600", "-snapshotQuit", "1", "-noPrewarm", "1"});
    ASSERT_TRUE(picture.waitForStarted());
    ASSERT_TRUE(
        zelt::test::waitUntil([&] { return indexedDocuments(paths) == 2 || picture.state() == QProcess::NotRunning; }));
    ASSERT_EQ(picture.state(), QProcess::Running) << picture.readAllStandardError().toStdString();

    zelt::test::LogCapture log;
    std::stop_source quit;
    auto started = std::async(std::launch::async, [&] { return zelt::LibrarySession::open(paths, quit.get_token()); });
    const auto opened = [&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    ASSERT_TRUE(zelt::test::waitUntil(
        [&] { return opened() || log.text().find("Waiting while another Zelt") != std::string::npos; }));
    EXPECT_FALSE(opened()) << "a Zelt opened the library beside the picture's run that writes it";

    picture.kill();
    picture.waitForFinished();
    ASSERT_EQ(started.wait_for(zelt::test::patience), std::future_status::ready);
    const std::shared_ptr<zelt::LibrarySession> session = started.get();
    EXPECT_EQ(session->reader().db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
}

}  // namespace
}  // namespace zeltara::test
