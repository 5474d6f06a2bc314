#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

using zelt::test::waitUntil;

// The rebuild's confirmations the window holds, shown or not yet closed.
std::vector<QMessageBox*> rebuildBoxes(const DamagedWindow& d) {
    std::vector<QMessageBox*> boxes;
    for (QMessageBox* box : d.window->findChildren<QMessageBox*>(QStringLiteral("rebuildConfirmation")))
        if (box->isVisible()) boxes.push_back(box);
    return boxes;
}

// Until `box` is the active window and holds the keyboard.
bool keyboardIn(QMessageBox& box) {
    return QTest::qWaitForWindowActive(&box) &&
           waitUntil([&] { return QApplication::focusWidget() && box.isAncestorOf(QApplication::focusWidget()); });
}

// The window active, its keyboard with the page's action, then Return twice at the action,
// faster than the confirmation takes the keyboard: the one box that asks, once the keyboard is
// in it; none, with a failure added, where it is not so.
QMessageBox* askedByTwoReturns(const DamagedWindow& d) {
    d.window->activateWindow();
    if (!QTest::qWaitForWindowActive(d.window.get()) ||
        !waitUntil([&] { return QApplication::focusWidget() == &d.action(); })) {
        ADD_FAILURE() << "the page's action does not have the keyboard";
        return nullptr;
    }
    QTest::keyClick(&d.action(), Qt::Key_Return);
    QTest::keyClick(&d.action(), Qt::Key_Return);
    const std::vector<QMessageBox*> boxes = rebuildBoxes(d);
    if (boxes.size() != 1U) {
        ADD_FAILURE() << boxes.size() << " boxes ask";
        return nullptr;
    }
    if (!keyboardIn(*boxes.front())) {
        ADD_FAILURE() << "the box does not have the keyboard";
        return nullptr;
    }
    return boxes.front();
}

// Return twice, faster than the confirmation takes the keyboard (key repeat does it): both keys
// reach the page's action, and only one box asks; the action does nothing more while it is
// open. The one box takes the keyboard as any box does: Escape cancels it, Space on its
// default button and Return confirm, and once the rebuild has started no box is left over the
// window.
TEST(RebuildConfirmation, TwoReturnsAtOnceAskOnceAndTheKeyboardRebuilds) {
    for (const Qt::Key confirmKey : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(confirmKey).toString().toStdString());
        DamagedWindow d;
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));

        // Cancelled, the next Return asks again.
        ASSERT_NE(askedByTwoReturns(d), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return rebuildBoxes(d).empty(); }));

        QMessageBox* box = askedByTwoReturns(d);
        ASSERT_NE(box, nullptr);
        // A key (or a click) that still reaches the page's action asks nothing more.
        QTest::keyClick(&d.action(), Qt::Key_Return);
        d.action().click();
        EXPECT_EQ(rebuildBoxes(d).size(), 1U);
        ASSERT_TRUE(keyboardIn(*box));
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), QStringLiteral("Rebuild the Index"));
        QTest::keyClick(focused, confirmKey);
        ASSERT_TRUE(waitUntil([&] { return d.reopened(); })) << d.model->loadError().value_or("no error") << "\n"
                                                             << testing::PrintToString(d.model->log());
        EXPECT_TRUE(rebuildBoxes(d).empty());
        EXPECT_TRUE(waitUntil(
            [&] { return d.window->findChildren<QMessageBox*>(QStringLiteral("rebuildConfirmation")).empty(); }));
        EXPECT_EQ(databaseFiles(d.harness).size(), 2U) << testing::PrintToString(databaseFiles(d.harness));
    }
}

}  // namespace
}  // namespace zeltara::test
