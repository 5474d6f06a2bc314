/*
 * Checks how the library's root folder is found and how the paths beneath it are built. Locating
 * tries the environment variables, then the saved root, then a search near the program and the
 * working directory, and last Documents/Medical in the home folder. Path arithmetic is tested on
 * plain strings without touching the disk. The rest runs in a fixture that redirects the
 * environment and the working directory, both of which are shared by the whole process and so are
 * put back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// Home, configuration folder and the root variables all point into a temporary folder, and the
// working directory is that folder, so nothing of the machine's own setup is seen or touched.
class LibraryLocation : public ::testing::Test {
protected:
    // The home folder is created but the configuration folder is not, since some tests check that
    // it is absent or that saving creates it. The old working directory must be read before it is
    // changed, or the destructor would return to the temporary folder.
    LibraryLocation() {
        fs::create_directories(home);
        environment.set("HOME", home.string());
        environment.set("XDG_CONFIG_HOME", config.string());
        environment.unset("Zelt_ROOT");
        environment.unset("QUORBEL_ROOT");
        previousDirectory = fs::current_path();
        fs::current_path(temp.path());
    }
    // A destructor's body runs before the members are destroyed, so the process has left the
    // temporary folder by the time temp goes away.
    ~LibraryLocation() override { fs::current_path(previousDirectory); }

    void saveRootText(const std::string& text) {
        fs::create_directories(config / "Zelt");
        writeFileAtomically(config / "Zelt" / "library-folder.txt", text);
    }
    // The build tree could itself lie in a library's checkout folder; then the search finds it.
    bool programInACheckout() const { return LibraryPaths::searchNear(fs::read_symlink("/proc/self/exe")).has_value(); }

    // Members are initialised in the order of declaration: home and config are built from temp and
    // must stay below it.
    test::ScopedEnvironment environment;
    test::TempDir temp;
    fs::path home = temp / "home";
    fs::path config = temp / "config";
    fs::path previousDirectory;
};

}  // namespace

TEST(LibraryPaths, DerivedAndRelativePaths) {
    // The root is normalised on construction: "." is dropped, "x/.." cancels out and the trailing
    // slash goes, which leaves /lib/Medical.
    const LibraryPaths paths("/lib/./x/../Medical/");
    EXPECT_EQ(paths.root(), "/lib/Medical");
    EXPECT_EQ(paths.dataDir(), "/lib/Medical/Zelt/Data");
    EXPECT_EQ(paths.databasePath(), "/lib/Medical/Zelt/Data/health.sqlite");
    EXPECT_EQ(paths.recordDir("0123456789abcdef"), "/lib/Medical/Zelt/Data/records/0123456789abcdef");
    EXPECT_EQ(paths.chatsDir(), "/lib/Medical/Zelt/Data/chats");
    EXPECT_EQ(paths.appDir(), "/lib/Medical/Zelt");

    const struct {
        const char* file;
        const char* relative;
    } cases[] = {
        {"/lib/Medical/Labs/krv.pdf", "Labs/krv.pdf"},
        {"/lib/Medical/./Labs/../Labs/krv.pdf", "Labs/krv.pdf"},
        {"/lib/Medical/Výsledky/ž.pdf", "Výsledky/ž.pdf"},
        {"/elsewhere/krv.pdf", "/elsewhere/krv.pdf"},
        {"/lib/MedicalOld/krv.pdf", "/lib/MedicalOld/krv.pdf"},
        {"/lib/Medical", "/lib/Medical"},
    };
    // A file below the root loses the root's prefix, after normalising; others come back
    // unchanged. /lib/MedicalOld shares the leading text but not the folder, so the comparison
    // must respect whole path components. The root itself also stays absolute.
    for (const auto& c : cases) EXPECT_EQ(paths.relative(c.file), c.relative) << c.file;
    EXPECT_EQ(paths.absolute("Labs/krv.pdf"), "/lib/Medical/Labs/krv.pdf");
    // The root "/" already ends in a separator, so adding another one before comparing would match
    // nothing.
    EXPECT_EQ(LibraryPaths("/").relative("/a/b"), "a/b");
}

TEST_F(LibraryLocation, EnvironmentComesFirst) {
    // The tilde stands for HOME and the ".." is resolved, which gives home/Medical. That folder
    // does not exist here, so a root from the environment is accepted without a check on disk.
    environment.set("Zelt_ROOT", "~/Records/../Medical");
    environment.set("QUORBEL_ROOT", "/quorbel");
    EXPECT_EQ(LibraryPaths::locate().root(), home / "Medical");
    EXPECT_FALSE(LibraryPaths::needsSetup());

    environment.unset("Zelt_ROOT");
    EXPECT_EQ(LibraryPaths::locate().root(), "/quorbel");
    EXPECT_FALSE(LibraryPaths::needsSetup());

    // An empty Zelt_ROOT stops the environment rule without consulting QUORBEL_ROOT.
    environment.set("Zelt_ROOT", "");
    // Unlike a root from the environment, a saved one must be an existing folder, so it is created
    // first. QUORBEL_ROOT is still set to /quorbel at this point.
    fs::create_directories(temp / "saved");
    saveRootText((temp / "saved").string());
    EXPECT_EQ(LibraryPaths::locate().root(), temp / "saved");
}

TEST_F(LibraryLocation, SavedRoot) {
    EXPECT_FALSE(LibraryPaths::savedRoot());
    fs::create_directories(home / "Medical");
    writeFileAtomically(temp / "plain-file", "x");

    // Surrounding blanks and line ends, including a carriage return, are trimmed before the path
    // is used, and a tilde is expanded. A path to a plain file, a path to nothing and text that is
    // blank after trimming all count as no saved root.
    saveRootText((home / "Medical").string() + "\n");
    EXPECT_EQ(LibraryPaths::savedRoot(), home / "Medical");
    EXPECT_FALSE(LibraryPaths::needsSetup());
    saveRootText(" ~/Medical \r\n");
    EXPECT_EQ(LibraryPaths::savedRoot(), home / "Medical");
    saveRootText((temp / "plain-file").string());
    EXPECT_FALSE(LibraryPaths::savedRoot());
    saveRootText((temp / "gone").string());
    EXPECT_FALSE(LibraryPaths::savedRoot());
    saveRootText("  \n");
    EXPECT_FALSE(LibraryPaths::savedRoot());

    // With the configuration folder gone, saveRoot has to create it. The path is written
    // normalised, without a trailing slash or a line end.
    fs::remove_all(config);
    LibraryPaths::saveRoot(home / "Medical" / "." / "Sub" / "..");
    EXPECT_EQ(readFile(config / "Zelt" / "library-folder.txt"), (home / "Medical").string());
    EXPECT_EQ(LibraryPaths::locate().root(), home / "Medical");
}

TEST_F(LibraryLocation, DefaultIsDocumentsMedical) {
    // The search near the program comes before the default, so a build tree inside a checkout
    // would give another root.
    if (programInACheckout()) GTEST_SKIP() << "the test program lies in a library's source checkout";
    EXPECT_EQ(LibraryPaths::locate().root(), home / "Documents" / "Medical");
    EXPECT_TRUE(LibraryPaths::needsSetup());
    // Setup is needed until the default folder holds Zelt/Data.
    fs::create_directories(home / "Documents" / "Medical" / "Zelt" / "Data");
    EXPECT_FALSE(LibraryPaths::needsSetup());
}

TEST_F(LibraryLocation, SearchNearTheProgram) {
    const fs::path library = temp / "Medical";
    fs::create_directories(library / "Zelt" / "Data");
    fs::create_directories(library / "Zeltara.app" / "bin");
    // The search climbs from the given path through its parents until a folder contains Zelt/Data.
    // The program file itself need not exist.
    EXPECT_EQ(LibraryPaths::searchNear(library / "Zeltara.app" / "bin" / "Zeltara"), library);

    const fs::path elsewhere = temp / "Apps";
    fs::create_directories(elsewhere / "Zeltara.app" / "bin");
    EXPECT_FALSE(LibraryPaths::searchNear(elsewhere / "Zeltara.app" / "bin"));

    // A source checkout in the library's "Zelt" folder, with the program built inside it.
    const fs::path checkout = temp / "Dev";
    fs::create_directories(checkout / "Zelt" / "ZeltCore");
    writeFileAtomically(checkout / LibraryPaths::checkoutMarker, "");
    // The checkout lies five levels above the program and is found. From the deeper path below it
    // is eight levels up, and there the search has already given up.
    const fs::path program = checkout / "Zelt" / "build" / "dev" / "bin" / "Zeltara";
    EXPECT_EQ(LibraryPaths::searchNear(program), checkout);
    EXPECT_FALSE(LibraryPaths::searchNear(checkout / "Zelt" / "a" / "b" / "c" / "d" / "e" / "f" / "g"));

    // The working directory is one of the places searched.
    fs::current_path(checkout / "Zelt");
    // If the test program lies in a checkout itself, its own surroundings may answer first, so the
    // result says nothing about the working directory.
    if (!programInACheckout()) {
        EXPECT_EQ(LibraryPaths::locate().root(), checkout);
    }
}

TEST_F(LibraryLocation, SupportFolderAndTheMoveOfTheOldOne) {
    EXPECT_EQ(LibraryPaths::supportDir(), config / "Zelt");
    EXPECT_FALSE(fs::exists(config / "Zelt"));  // not created by asking

    // An old Tamblewick folder is moved with its contents by the mere call to supportDir, but only
    // while no Zelt folder exists. Otherwise the old one stays, so existing settings are not
    // overwritten.
    fs::create_directories(config / "Tamblewick");
    writeFileAtomically(config / "Tamblewick" / "settings.json", "{}");
    EXPECT_EQ(LibraryPaths::supportDir(), config / "Zelt");
    EXPECT_TRUE(fs::exists(config / "Zelt" / "settings.json"));
    EXPECT_FALSE(fs::exists(config / "Tamblewick"));

    fs::create_directories(config / "Tamblewick");
    LibraryPaths::supportDir();
    EXPECT_TRUE(fs::exists(config / "Tamblewick"));  // both exist: nothing moves

    environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(LibraryPaths::supportDir(), home / ".config" / "Zelt");
    // A relative XDG_CONFIG_HOME is treated as if it were unset, so the result does not depend on
    // the working directory.
    environment.set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(LibraryPaths::supportDir(), home / ".config" / "Zelt");
    EXPECT_EQ(LibraryPaths::savedRootFile(), home / ".config" / "Zelt" / "library-folder.txt");
}
