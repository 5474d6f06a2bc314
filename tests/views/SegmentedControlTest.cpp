/*
 * Drives a three-segment control through its setter and through clicks, and collects what
 * valueChanged reports in a vector, so that calls which must stay silent can be told from those
 * that must be heard. The steps build on each other: later expectations rest on the value the
 * earlier ones left.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <string>
#include <vector>

#include "Zeltara/Views/SegmentedControl.hpp"

using namespace zeltara;

TEST(SegmentedControl, OneSegmentIsChosenAndOnlyTheUserIsHeard) {
    SegmentedControl control(QStringLiteral("Language"),
                             {{"all", QStringLiteral("All text")}, {"en", QStringLiteral("English")},
                              {"original", QStringLiteral("Original")}});
    std::vector<std::string> heard;
    QObject::connect(&control, &SegmentedControl::valueChanged, [&](const std::string& value) { heard.push_back(value); });
    control.setValue("all");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(control.segment("all")->isChecked());

    control.segment("en")->click();
    control.segment("en")->click();  // the chosen one again: no change
    // Comparing the whole list also catches a report from setValue("all") or from the repeated
    // click.
    EXPECT_EQ(heard, std::vector<std::string>{"en"});
    EXPECT_EQ(control.value(), "en");
    EXPECT_FALSE(control.segment("all")->isChecked());
    EXPECT_TRUE(control.segment("en")->isChecked());

    control.setValue("other");  // a stored value without a segment chooses none
    for (const char* value : {"all", "en", "original"}) EXPECT_FALSE(control.segment(value)->isChecked()) << value;
    EXPECT_EQ(control.segment("missing"), nullptr);
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Language"));
}
