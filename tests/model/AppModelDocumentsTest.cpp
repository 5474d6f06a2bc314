/*
 * Checks how the model moves documents to the Trash. The ids in trashTargets name what is to be
 * moved, and confirmTrash takes them out of selectedDocIDs once the move has ended, whether or not
 * it succeeded. With a library the move runs in the background, so the tests wait for the model's
 * state to change before they look at the files; without one, only the targets and the selection
 * change.
 */
#include <gtest/gtest.h>

#include "tests/model/ModelHarness.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// Three letters, with the Trash in the harness's folder.
struct ThreeLetters {
    Harness harness;
    zelt::test::ScopedEnvironment environment;
    // Borrowed from the harness, which must outlive it.
    AppModel* model = nullptr;

    ThreeLetters() {
        // On Linux the Trash lies below XDG_DATA_HOME, so this has to be set before a document is
        // moved; otherwise the files would land in the Trash of whoever runs the tests.
        environment.set("XDG_DATA_HOME", (harness.dir / "data").string());
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) harness.put(name, name);
        model = &harness.startAndSettle();
    }
    // An unknown filename fails the test but does not stop it, and the empty id is handed on.
    std::string idOf(const std::string& filename) const {
        for (const DocRow& row : model->documents()) {
            if (row.filename == filename) return row.id;
        }
        ADD_FAILURE() << filename;
        return {};
    }
};

TEST(AppModelDocuments, TheTrashMovesTheTargetsThenTakesThemOutOfTheSelection) {
    ThreeLetters library;
    AppModel& model = *library.model;
    const std::string a = library.idOf("a.txt");
    const std::string b = library.idOf("b.txt");
    const std::string c = library.idOf("c.txt");
    model.selectedDocIDs = std::set<std::string>{a, c};
    // Targets and selection overlap only in a: b is moved without being selected, and c is
    // selected without being moved.
    model.trashTargets = std::vector<std::string>{a, b};

    model.confirmTrash();
    // The screens ask about another document while the move runs: its targets stay.
    model.trashTargets = std::vector<std::string>{c};
    // Taking a and b out of the selection of a and c leaves c.
    ASSERT_TRUE(waitUntil([&] { return model.selectedDocIDs() == std::set<std::string>{c}; }));
    EXPECT_EQ(model.trashTargets(), std::vector<std::string>{c});
    EXPECT_FALSE(model.alertMessage());
    EXPECT_TRUE(fs::exists(library.harness.dir / "data" / "Trash" / "files" / "a.txt"));
    EXPECT_TRUE(fs::exists(library.harness.dir / "data" / "Trash" / "files" / "b.txt"));
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading() && model.documents().size() == 1; }));
    EXPECT_EQ(model.documents().front().id, c);

    // A Trash that cannot be made: the alert, the access prompt when access is missing, and
    // the targets leave the selection all the same.
    zelt::test::put(library.harness.dir / "blocked" / "Trash", "a file, not a folder");
    // Trash is an ordinary file below this folder, so no directory can be made in its place and
    // the move fails.
    library.environment.set("XDG_DATA_HOME", (library.harness.dir / "blocked").string());
    model.hasFullDiskAccess = false;
    model.confirmTrash();
    // The target is still c from the step above, so this waits for the failed move of c to finish.
    ASSERT_TRUE(waitUntil([&] { return model.trashTargets().empty(); }));
    EXPECT_TRUE(model.alertMessage());
    EXPECT_TRUE(model.showFullDiskAccessPrompt());
    EXPECT_TRUE(model.selectedDocIDs().empty());
    // The failed move leaves the file where it was.
    EXPECT_TRUE(fs::exists(library.harness.root / "c.txt"));
}

TEST(AppModelDocuments, WithoutALibraryTheTrashOnlyEmptiesTheTargets) {
    Harness harness;
    harness.needsSetup = true;
    AppModel& model = harness.start();
    model.selectedDocIDs = std::set<std::string>{"a", "b"};
    model.trashTargets = std::vector<std::string>{"a"};
    model.confirmTrash();
    // Checked without waiting: with no library there is no background move, and the lists have
    // changed by the time confirmTrash returns.
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"b"});
    EXPECT_TRUE(model.trashTargets().empty());
    EXPECT_FALSE(model.alertMessage());
}

}  // namespace
}  // namespace zeltara::test
