/*
 * Compares a font derived by look::tabularDigits with the Inter font it came from, using measured
 * advances. Digits must come out equally wide in the derived font and unequal in Inter, while a
 * word without digits keeps its length. QFontInfo reports the font actually resolved, so a silent
 * substitute is noticed.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>

#include "Zeltara/Views/TabularDigits.hpp"

using namespace zeltara;

namespace {

// The advances of the ten digits, smallest and largest.
std::pair<double, double> digitAdvances(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The start values lie outside real advances, so the first digit replaces both.
    double smallest = 1e9, largest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const double advance = metrics.horizontalAdvance(QChar(digit));
        smallest = std::min(smallest, advance);
        largest = std::max(largest, advance);
    }
    return {smallest, largest};
}

// The derived family's digits share one width at every weight the screens use; Inter's own
// do not, so a derivation that changed nothing would fail here.
TEST(TabularDigits, DerivedDigitsShareOneWidthWhereIntersDoNot) {
    ASSERT_TRUE(look::loadTabularDigits()) << "share/zelt/fonts beside the test program";
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        QFont plain(QStringLiteral("Inter"));
        // At 40 pixels the spread of Inter's digits exceeds 2, far above the 0.01 allowed for the
        // derived font.
        plain.setPixelSize(40);
        plain.setWeight(weight);
        const QFont tabular = look::tabularDigits(plain);
        EXPECT_EQ(QFontInfo(tabular).family(), QStringLiteral("Inter Tabular")) << weight;
        EXPECT_EQ(QFontInfo(tabular).weight(), QFontInfo(plain).weight()) << "the same weight, not a fallback";
        EXPECT_EQ(tabular.pixelSize(), 40);

        const auto [narrowest, widest] = digitAdvances(tabular);
        EXPECT_NEAR(narrowest, widest, 0.01) << weight;
        // If Inter were not available the plain font would resolve to another family, and the
        // comparison below would say nothing about Inter.
        ASSERT_EQ(QFontInfo(plain).family(), QStringLiteral("Inter"));
        const auto [plainNarrowest, plainWidest] = digitAdvances(plain);
        EXPECT_GT(plainWidest - plainNarrowest, 2) << "Inter's own digits are proportional at weight " << weight;
    }
}

TEST(TabularDigits, LettersKeepIntersShapes) {
    QFont plain(QStringLiteral("Inter"));
    plain.setPixelSize(40);
    const QFont tabular = look::tabularDigits(plain);
    EXPECT_DOUBLE_EQ(QFontMetricsF(tabular).horizontalAdvance(QStringLiteral("Glucose")),
                     QFontMetricsF(plain).horizontalAdvance(QStringLiteral("Glucose")));
}

}  // namespace
