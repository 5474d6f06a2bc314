#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#ifdef ZELT_TEST_WITH_QAPPLICATION
#include <QApplication>

#include "Zeltara/Background/GuiWatchdog.hpp"
#endif
#ifdef ZELT_TEST_WITH_QCOREAPPLICATION
#include <QCoreApplication>
#endif

// Libraries that keep process-wide caches until exit, which LeakSanitizer would report:
// fontconfig (through the PDF renderer's font lookup) and x265 (HEIC fixtures); Qt PDF's view
// leaves its render thread and its scroller's gesture recogniser behind; WebEngine leaves its
// browser threads' objects and its device monitor's udev handles; libdbus keeps a session-bus
// message buffer (asked about by Qt's desktop services) when the process ends mid-read.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libx265.so\nleak:libQt6Pdf.so\nleak:QScroller::grabGesture\n"
           "leak:libQt6WebEngineCore.so\nleak:libudev.so\nleak:libdbus-1.so\n";
}

// Every suite runs in a zone with daylight saving, so local/UTC mix-ups show,
// and GUI tests run without a display. Set here rather than by ctest, so a suite
// started by hand behaves the same.
int main(int argc, char** argv) {
    setenv("TZ", "Europe/Bratislava", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Temporary libraries live in memory where possible: SQLite's journal syncs make
    // disk-backed fixtures slow, and durability is not what the suites test.
    if (!std::getenv("TMPDIR") && access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ZELT_TEST_WITH_WEBENGINE
    // WebEngine shares its GL contexts with the application's and, as root (CI), starts only
    // without its sandbox.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
#endif
#ifdef ZELT_TEST_WITH_QAPPLICATION
    // Owned by main so that it is gone before static destructors run.
    QApplication app(argc, argv);
    // A call that blocks the GUI thread shows itself in the suite's output (debug builds).
    zeltara::GuiWatchdog watchdog;
#endif
#ifdef ZELT_TEST_WITH_QCOREAPPLICATION
    QCoreApplication app(argc, argv);
#endif
    const int result = RUN_ALL_TESTS();
    // ctest runs one suite per process; a suite whose every test skipped itself says so by
    // the exit code ctest was told to read as "skipped".
    const auto& run = *::testing::UnitTest::GetInstance();
    if (const char* skipped = std::getenv("ZELT_TEST_SKIPPED_EXIT_CODE");
        skipped && result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return std::atoi(skipped);
    return result;
}
