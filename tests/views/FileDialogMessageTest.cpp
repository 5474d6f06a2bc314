#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QListView>

#include "Zeltara/Views/FileDialogMessage.hpp"

namespace zeltara::test {
namespace {

// The title bar keeps a few words; the whole message is in the dialog, above its file list.
TEST(FileDialogMessage, AShortTitleAndTheMessageInTheDialog) {
    QFileDialog dialog(nullptr, QStringLiteral("placeholder"));
    const QString message =
        QStringLiteral("The summary is your private medical information \u2014 choose where to keep it.");
    setDialogMessage(dialog, QStringLiteral("Save Summary as PDF"), message);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Summary as PDF"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("dialogMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), message);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->wordWrap());
    // Above everything else of the dialog.
    for (QListView* list : dialog.findChildren<QListView*>()) {
        if (list->isVisible()) {
            EXPECT_LT(label->mapTo(&dialog, QPoint()).y(), list->mapTo(&dialog, QPoint()).y());
        }
    }
    dialog.reject();
}

}  // namespace
}  // namespace zeltara::test
