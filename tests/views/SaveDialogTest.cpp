/*
 * Checks how a file dialog is prepared for saving: its title, message, proposed name and starting
 * folder. PrivateHome first points the environment at a temporary home, so the result does not
 * depend on the machine's own folders. The cases then run in order against that same home, and the
 * folders made by one case remain for the next.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "Zeltara/Views/SaveDialog.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara {
namespace {

namespace fs = std::filesystem;

// HOME and the settings folder (where the desktop folder's name is looked up) of the test's own.
class PrivateHome final {
public:
    // The old values are read in the initialisers, before the body overwrites the variables.
    explicit PrivateHome(const fs::path& home, const fs::path& config)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    }
    ~PrivateHome() {
        // A null array means the variable was not set, so it is removed again instead of being
        // left behind as an empty text.
        home_.isNull() ? qunsetenv("HOME") : qputenv("HOME", home_);
        config_.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    QByteArray home_;
    QByteArray config_;
};

// A save dialog for what the user takes away: a short title, its explanation inside the dialog
// heading it, the proposed name, and a start on the desktop or at home, never in the Medical
// folder.
TEST(SaveDialog, ShortTitleMessageInsideAndAStartOutsideTheMedicalFolder) {
    zelt::test::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "Medical Records");
    // Must exist before a dialog is prepared, because the start folder is worked out from these
    // variables. The config folder is only named here, not created, so it holds no other name for
    // the desktop.
    const PrivateHome privateHome(home, dir / "config");
    const QString message =
        QStringLiteral("The summary is your private medical information \u2014 choose where to keep it.");
    const struct {
        const char* what;
        bool desktop;
        std::optional<fs::path> medical;
        fs::path start;
    } cases[] = {
        {"no desktop folder", false, home / "Medical Records", home},
        {"a desktop folder", true, home / "Medical Records", home / "Desktop"},
        {"the Medical folder holds home", false, home, dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case needs a home without a desktop, so it has to come before the one that
        // creates it. The folder is still there in the third case, but home itself is the Medical
        // folder then, so the desktop lies inside it and the start moves up to the parent of home.
        if (c.desktop) fs::create_directories(home / "Desktop");
        QFileDialog dialog;
        prepareSaveDialog(dialog, {.title = QStringLiteral("Save as PDF"),
                                   .message = message,
                                   .proposedName = QStringLiteral("Health summary 2026-11-20.pdf"),
                                   .filter = QStringLiteral("PDF (*.pdf)"),
                                   .medical = c.medical});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save as PDF"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Both paths are made canonical, so a temporary folder reached through a symbolic link
        // still compares equal.
        EXPECT_EQ(fs::weakly_canonical(dialog.directory().absolutePath().toStdString()), fs::weakly_canonical(c.start));
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        // The leading slash makes sure that this is the whole file name and not just the end of a
        // longer one.
        EXPECT_TRUE(dialog.selectedFiles().front().endsWith(QStringLiteral("/Health summary 2026-11-20.pdf")));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("dialogMessage"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), message);
        EXPECT_TRUE(label->wordWrap());
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        ASSERT_NE(grid, nullptr);
        int row = -1, column = -1, rows = 0, columns = 0;
        // Fills the four numbers with the label's place in the grid; the row starts at -1 so that
        // a position never filled in cannot pass for row 0.
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        EXPECT_EQ(row, 0) << "the message heads the dialog";
        // The message spans the full width of the grid.
        EXPECT_EQ(columns, grid->columnCount());
    }
}

}  // namespace
}  // namespace zeltara
