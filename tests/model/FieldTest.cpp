/*
 * Checks when a Field calls its listeners: setting an equal value is silent, and so is a modify()
 * that changes nothing.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <vector>

#include "Zeltara/Model/Field.hpp"

namespace {

// Has no operator==, so the field cannot tell equal values apart and must report every assignment.
struct NoEquality {
    int value = 0;
};

TEST(Field, EqualAssignmentNotifiesNobodyUnlessTheTypeHasNoEquality) {
    QObject context;
    zeltara::Field<int> number{3};
    zeltara::Field<NoEquality> opaque;
    int numberChanges = 0;
    int opaqueChanges = 0;
    number.onChange(&context, [&] { ++numberChanges; });
    opaque.onChange(&context, [&] { ++opaqueChanges; });

    number = 3;
    EXPECT_EQ(numberChanges, 0);
    number = 4;
    EXPECT_EQ(numberChanges, 1);
    EXPECT_EQ(number(), 4);

    opaque = NoEquality{};
    opaque = NoEquality{};
    EXPECT_EQ(opaqueChanges, 2);
}

TEST(Field, ModifyNotifiesOnlyWhenTheValueChanged) {
    QObject context;
    zeltara::Field<std::vector<int>> list;
    int changes = 0;
    list.onChange(&context, [&] { ++changes; });
    list.modify([](std::vector<int>& v) { v.push_back(1); });
    list.modify([](std::vector<int>&) {});
    // Two calls, one notice: only the first added an element.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list().size(), 1U);
}

}  // namespace
