#include <gtest/gtest.h>

#include "Zeltara/Shared/ExportFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zeltara;
namespace fs = std::filesystem;

// A summary saved into the Medical folder would be scanned as a new document: the dialogs for
// what the user takes away start on the desktop, else at home, and never inside that folder.
TEST(ExportFolder, DesktopElseHomeNeverInsideTheMedicalFolder) {
    zelt::test::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path desktop = home / "Desktop";
    fs::create_directories(home / "Medical Records/Labs");
    fs::create_directory_symlink(home / "Medical Records", dir / "linked");
    const struct {
        const char* what;
        bool desktopExists;
        std::optional<fs::path> medical;
        fs::path start;
    } cases[] = {
        {"a desktop folder", true, home / "Medical Records", desktop},
        {"no desktop folder", false, home / "Medical Records", home},
        {"no library open", false, std::nullopt, home},
        {"the desktop is the Medical folder", true, desktop, home},
        {"the Medical folder holds the desktop", true, home, dir.path()},
        {"the Medical folder holds home through a link", false, dir / "linked/..", dir.path()},
        {"a Medical folder beside the desktop's name", true, home / "Desk", desktop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.desktopExists) {
            fs::create_directories(desktop);
        } else {
            fs::remove_all(desktop);
        }
        EXPECT_EQ(fs::weakly_canonical(exportFolder(desktop, home, c.medical)), fs::weakly_canonical(c.start));
    }
}
