/*
 * Checks how a glucose reading is placed relative to a meal. MealTime::of looks first at the words
 * of the name and then, for Apple Health rows, at the metadata. The resulting time maps to a
 * broader MealGroup, which supplies the colour and the label.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/MealTime.hpp"

using namespace zeltara;

// Precedence is what the table pins down: fasting wins over "before", and "before" wins over the
// name of the meal. A meal named without either counts as after it, so "Glucose breakfast" is
// after breakfast, and supper counts as dinner. Matching ignores case and treats composed and
// decomposed accents alike.
TEST(MealTime, FromTheWordsOfTheName) {
    const struct {
        const char* name;
        MealTime meal;
    } cases[] = {
        {"Fasting glucose", MealTime::fasting},
        {"Glukóza nalačno", MealTime::fasting},
        {"GLUKÓZA NALAČNO", MealTime::fasting},
        {"Glukóza nala\u0063\u030Cno", MealTime::fasting},  // decomposed č
        {"Glucose fasting before breakfast", MealTime::fasting},
        // A reading named for the time before a meal is taken before it, whichever meal.
        {"Glucose before breakfast", MealTime::beforeMeal},
        {"Glucose before lunch", MealTime::beforeMeal},
        {"Glucose before a meal", MealTime::beforeMeal},
        {"Pre-dinner glucose", MealTime::beforeMeal},
        {"Glucose (pre lunch)", MealTime::beforeMeal},
        {"Preprandial glucose", MealTime::beforeMeal},
        {"Glucose after breakfast", MealTime::afterBreakfast},
        {"Glucose breakfast", MealTime::afterBreakfast},
        {"Glucose 2h after lunch", MealTime::afterLunch},
        {"Glucose after supper", MealTime::afterDinner},
        {"Postprandial glucose", MealTime::afterMeal},
        {"Glucose after a meal", MealTime::afterMeal},
        {"Glucose", MealTime::notStated},
        {"Blood pressure", MealTime::notStated},
    };
    for (const auto& c : cases) {
        // The source is a document and there is no metadata, so the name alone decides.
        EXPECT_EQ(MealTime::of(c.name, "document", std::nullopt), c.meal) << c.name;
    }
}

TEST(MealTime, AppleHealthMetadataOnlyForAppleHealthRows) {
    // In the metadata, "1" stands for before a meal and "2" for after one; the additional key must
    // not disturb the lookup.
    const std::string after = R"({"HKBloodGlucoseMealTime":"2","HKWasUserEntered":"1"})";
    const std::string before = R"({"HKBloodGlucoseMealTime":"1"})";
    EXPECT_EQ(MealTime::of("Blood glucose", "apple_health", after), MealTime::afterMeal);
    EXPECT_EQ(MealTime::of("Blood glucose", "apple_health", before), MealTime::beforeMeal);
    // The same metadata under another source, or under none, is ignored, and the name says nothing
    // about a meal.
    EXPECT_EQ(MealTime::of("Blood glucose", "manual_log", after), MealTime::notStated);
    EXPECT_EQ(MealTime::of("Blood glucose", std::nullopt, after), MealTime::notStated);
    // The name's words win over the metadata.
    EXPECT_EQ(MealTime::of("Glucose after lunch", "apple_health", before), MealTime::afterLunch);
}

// Fasting and before a meal share one group, so they share its colour and label, while a named
// meal such as dinner falls into the general after group. The raw values are the display texts,
// and fromRawValue turns them back.
TEST(MealTime, GroupsAndColours) {
    EXPECT_EQ(MealTime(MealTime::fasting).group(), MealGroup(MealGroup::before));
    EXPECT_EQ(MealTime(MealTime::beforeMeal).group(), MealGroup(MealGroup::before));
    EXPECT_EQ(MealTime(MealTime::afterDinner).group(), MealGroup(MealGroup::after));
    EXPECT_EQ(MealTime(MealTime::notStated).group(), MealGroup(MealGroup::notStated));
    EXPECT_EQ(MealTime(MealTime::afterBreakfast).rawValue(), "After breakfast");
    EXPECT_EQ(MealTime::fromRawValue("Time not stated"), MealTime(MealTime::notStated));

    const Color before = MealGroup(MealGroup::before).color();
    // The colour has separate values for light and dark appearance, so both are checked.
    EXPECT_EQ(before.rgb(Appearance::light), 0x6A4CE2u);
    EXPECT_EQ(before.rgb(Appearance::dark), 0x9887EFu);
    EXPECT_EQ(MealGroup(MealGroup::notStated).color(), Color(0xF2A600, 0xD28E05));
    EXPECT_EQ(MealGroup(MealGroup::before).rawValue(), "Fasting / before a meal");
}
