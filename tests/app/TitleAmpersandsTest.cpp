#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Shell/SheetTable.hpp"
#include "tests/labs/LabsSamples.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;

// What is wrong with a title where a single "&" marks a mnemonic (actions, menus, buttons): an
// "&" before anything but a letter, a digit or another "&" is a text ampersand left undoubled
// ("Kidney & electrolytes" shows as "Kidney _electrolytes"); more than one mark is one too many.
std::string mnemonicFault(const QString& title) {
    int marks = 0;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] != QLatin1Char('&')) continue;
        if (i + 1 < title.size() && title[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (i + 1 >= title.size() || !title[i + 1].isLetterOrNumber()) return "an undoubled \"&\"";
        ++marks;
    }
    return marks > 1 ? "more than one mnemonic" : "";
}

// A window title or a label without a buddy shows "&" as it is: a doubled one shows doubled.
std::string plainFault(const QString& text) {
    return text.contains(QStringLiteral("&&")) ? "a doubled \"&\" where it shows as written" : "";
}

struct Walk {
    std::vector<std::string> faults;
    std::set<const QObject*> seen;
    int titles = 0;

    void check(const std::string& fault, const QString& text, const char* kind) {
        ++titles;
        const std::string line = std::string(kind) + " \"" + text.toStdString() + "\": " + fault;
        if (!fault.empty() && std::find(faults.begin(), faults.end(), line) == faults.end()) faults.push_back(line);
    }

    void menu(QMenu& menu) {
        if (!seen.insert(&menu).second) return;
        // Menus built as they open (a visit chooser, the document actions) fill in here.
        emit menu.aboutToShow();
        check(mnemonicFault(menu.title()), menu.title(), "menu");
        actions(menu.actions());
    }

    void actions(const QList<QAction*>& list) {
        for (QAction* action : list) {
            if (action->isSeparator() && action->text().isEmpty()) continue;
            check(mnemonicFault(action->text()), action->text(), action->menu() ? "submenu" : "action");
            if (action->menu()) menu(*action->menu());
        }
    }

    void widget(QWidget& root) {
        QList<QWidget*> all = root.findChildren<QWidget*>();
        all.prepend(&root);
        for (QWidget* w : all) {
            if (w->isWindow()) check(plainFault(w->windowTitle()), w->windowTitle(), "window title");
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                check(mnemonicFault(button->text()), button->text(), "button");
                if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu()) menu(*tool->menu());
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                const bool mnemonic = label->buddy() != nullptr && label->textFormat() != Qt::RichText;
                check(mnemonic ? mnemonicFault(label->text()) : plainFault(label->text()), label->text(), "label");
            }
            if (auto* popup = qobject_cast<QMenu*>(w)) {
                menu(*popup);
            } else if (!qobject_cast<QMenuBar*>(w)) {
                actions(w->actions());
            }
        }
        if (auto* window = qobject_cast<QMainWindow*>(&root)) actions(window->menuBar()->actions());
    }
};

TEST(TitleAmpersands, FaultsOfOneTitle) {
    EXPECT_EQ(mnemonicFault(QStringLiteral("Labs && Vitals")), "");
    EXPECT_EQ(mnemonicFault(QStringLiteral("&File")), "");
    EXPECT_NE(mnemonicFault(QStringLiteral("Kidney & electrolytes")), "");
    EXPECT_NE(mnemonicFault(QStringLiteral("Trailing &")), "");
    EXPECT_NE(mnemonicFault(QStringLiteral("&Two &Marks")), "");
    EXPECT_EQ(plainFault(QStringLiteral("Backup & Restore")), "");
    EXPECT_NE(plainFault(QStringLiteral("Backup && Restore")), "");
}

// Every screen, with measurements whose categories and names hold "&", and every sheet: each
// action, menu, submenu and button title doubles its ampersands, and no window title or plain
// label shows one doubled.
TEST(TitleAmpersands, EveryMenuButtonAndWindowTitleShowsAmpersandsAsText) {
    Harness harness;
    AppModel& model = harness.startAndSettle();
    model.isOpening = false;
    model.analytes = std::vector<Analyte>{labs::test::analyte("Creatinine"), labs::test::analyte("eGFR"),
                                          labs::test::analyte("ALT"), labs::test::analyte("Albumin"),
                                          labs::test::analyte("Weight"), labs::test::analyte("Na & K ratio")};
    MainWindow window(model, *harness.defaults);
    window.show();

    Walk walk;
    for (SidebarItem item : allSidebarItems) {
        model.selection = item;
        if (item == SidebarItem::labs) {
            model.selectedMetric = std::string("Creatinine");
            // The compare menu is filled once the measurement's data has loaded.
            EXPECT_TRUE(waitUntil(
                [&] {
                    for (QToolButton* button : window.findChildren<QToolButton*>()) {
                        if (button->isVisible() && button->menu() && !button->menu()->isEmpty()) return true;
                    }
                    return false;
                }));
        }
        // Until the screen's loads have ended and shown what they read.
        zelt::test::drainJobs();
        walk.widget(window);
    }

    for (const SheetRow& row : sheetTable()) {
        std::unique_ptr<QDialog> sheet(row.make ? row.make(model, window) : nullptr);
        if (!sheet) continue;
        zelt::test::drainJobs();
        walk.widget(*sheet);
    }

    EXPECT_GT(walk.titles, 300) << "the walk found too few titles";
    for (const std::string& fault : walk.faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace zeltara::test
