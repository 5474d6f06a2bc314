/*
 * Checks the step that turns a written medication name into a key for matching, an optional
 * generic and a display name, along with the word tables behind it. parseMedName() is tested on
 * whole names, identifyingWords() on the word filter alone, and the last test pins table sizes and
 * a few entries.
 */
#include <gtest/gtest.h>

#include "ZeltCore/clinical/MedicationNames.hpp"
#include "ZeltCore/clinical/MedicationWords.hpp"

namespace zelt::Clinical {
namespace {

TEST(MedicationNames, ParsesBaseGenericAndDisplay) {
    struct Case {
        std::string name;
        // Holds, in order, the base used for matching, the generic from parentheses if one was
        // recognised, and the name to display.
        ParsedMedName expected;
    };
    // Parts of a combination keep their written order here and a repeated part collapses to one. A
    // corrected word such as "Amlopidine" changes only the base, while a whole-name fix such as
    // "Depomedrol" also replaces the display. Text in parentheses becomes a generic only if it
    // reads like one: "(as needed)" and "(400 mg)" don't. An unclosed parenthesis isn't cut, so
    // its word joins the base.
    const Case cases[] = {
        {"Concor 5 mg tbl", {"concor", std::nullopt, "Concor 5 mg tbl"}},
        {"Nebilet (nebivolol) 5 mg", {"nebilet", "nebivolol", "Nebilet"}},
        {"Amlodipine (amlodipine besylate) 5 mg", {"amlodipine", "amlodipine", "Amlodipine"}},
        {"Vitamin D (as needed)", {"vitamin d", std::nullopt, "Vitamin D"}},
        {"Ibuprofen (400 mg)", {"ibuprofen", std::nullopt, "Ibuprofen"}},
        {"Exforge (amlodipine / valsartan)", {"exforge", "amlodipine/valsartan", "Exforge"}},
        {"Olmesartan/Hydrochlorothiazide",
         {"olmesartan/hydrochlorothiazide", std::nullopt, "Olmesartan/Hydrochlorothiazide"}},
        {"Amlodipine 5 mg and Valsartan 80 mg",
         {"amlodipine/valsartan", std::nullopt, "Amlodipine 5 mg and Valsartan 80 mg"}},
        {"Metformin + Metformin XR", {"metformin", std::nullopt, "Metformin + Metformin XR"}},
        {"Augmentin 1 g - 1-0-1 [from the discharge letter]", {"augmentin", std::nullopt, "Augmentin 1 g"}},
        {"Depomedrol 40 mg inj", {"depo medrol", std::nullopt, "Depo-Medrol"}},
        {"Amlopidine 10 mg", {"amlodipine", std::nullopt, "Amlopidine 10 mg"}},
        {"Atorvastatin calcium 20 mg", {"atorvastatin", std::nullopt, "Atorvastatin calcium 20 mg"}},
        {"Calcium 500 mg", {"calcium", std::nullopt, "Calcium 500 mg"}},
        {"Tablets 500 mg", {"", std::nullopt, "Tablets 500 mg"}},
        {"Aspirin, 100 mg, once daily", {"aspirin", std::nullopt, "Aspirin"}},
        {"Amlodipine (Norvasc", {"amlodipine norvasc", std::nullopt, "Amlodipine (Norvasc"}},
        {"Paracetamol 500 mg x 2", {"paracetamol", std::nullopt, "Paracetamol 500 mg x 2"}},
        {"Benicar HCT", {"benicar hct", std::nullopt, "Benicar HCT"}},
        {"Xyzal \u2014 one at night", {"xyzal", std::nullopt, "Xyzal"}},
        {"Xyzal \u2013 one at night", {"xyzal", std::nullopt, "Xyzal"}},
        {"Euthyrox 50; before breakfast", {"euthyrox", std::nullopt, "Euthyrox 50"}},
        // A ";" inside an open parenthesis stays, so the remark is still cut as a whole.
        {"Euthyrox (levothyroxine; fasting) 50", {"euthyrox", std::nullopt, "Euthyrox"}},
        {"Brandname (genericname) 10 mg", {"brandname", "genericname", "Brandname"}},
        {"Lipanthyl (fenofibrate, micronised)", {"lipanthyl", std::nullopt, "Lipanthyl"}},
        {"Ventolin (not recorded)", {"ventolin", std::nullopt, "Ventolin"}},
        {"Milgamma (a b c d)", {"milgamma", std::nullopt, "Milgamma"}},
        {"Tenzopril (lisinopril-hctz)", {"tenzopril", "lisinopril", "Tenzopril"}},
        {"Nolpaza 20 mg, 1x daily", {"nolpaza", std::nullopt, "Nolpaza 20 mg"}},
        {"", {"", std::nullopt, ""}},
        {"Ketonal forte 100 mg", {"ketonal forte", std::nullopt, "Ketonal forte 100 mg"}},
    };
    // The written name is printed on failure, since all cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(parseMedName(c.name), c.expected) << c.name;
}

TEST(MedicationNames, IdentifyingWordsDropNumbersUnitsFormsAndSalts) {
    using Words = std::vector<std::string>;
    // The "2" is dropped as a number and the "x" beside it goes too, but "b12" below stays because
    // it mixes letters and digits.
    EXPECT_EQ(identifyingWords("Paracetamol 500 mg x 2"), Words{"paracetamol"});
    EXPECT_EQ(identifyingWords("Vitamin B12 1000 ug"), (Words{"vitamin", "b12"}));
    // A unit word only goes with a number right before it.
    EXPECT_EQ(identifyingWords("G 500"), Words{"g"});
    // The misspelt word is corrected while the form words are dropped, so the result differs from
    // the input's own spelling.
    EXPECT_EQ(identifyingWords("Ataris 20 mg film coated tablets"), Words{"atoris"});
    // Salt words are dropped only after a word that identifies the substance. Here nothing else
    // would be left, so both stay; in "Losartan potassium" the salt goes.
    EXPECT_EQ(identifyingWords("Potassium citrate"), (Words{"potassium", "citrate"}));
    EXPECT_EQ(identifyingWords("Losartan potassium"), Words{"losartan"});
    EXPECT_EQ(identifyingWords("Co-Amoxiclav"), (Words{"co", "amoxiclav"}));
    // Accented and Cyrillic letters count as letters, and capitals are lowered beyond ASCII too,
    // as "ВИТАМИН" shows.
    EXPECT_EQ(identifyingWords("Kyselina listová ½ tbl"), (Words{"kyselina", "listová"}));
    EXPECT_EQ(identifyingWords("ВИТАМИН D3"), (Words{"витамин", "d3"}));
}

TEST(MedicationNames, WordTablesAreComplete) {
    // Exact sizes make a lost or doubled entry visible; adding a word to a table means raising its
    // count here.
    EXPECT_EQ(knownGenerics().size(), 33u);
    EXPECT_EQ(knownGenerics().at("benicar hct"), "olmesartan/hydrochlorothiazide");
    EXPECT_EQ(knownGenerics().at("teldipin"), "telmisartan/amlodipine");
    EXPECT_EQ(spellingFixes().size(), 2u);
    // A spelling fix carries two texts: the base for matching, without a hyphen, and the display
    // form with it.
    EXPECT_EQ(spellingFixes().at("depomedcrol"), (SpellingFix{"depo medrol", "Depo-Medrol"}));
    EXPECT_EQ(wordFixes().size(), 3u);
    EXPECT_EQ(formWords().size(), 35u);
    EXPECT_EQ(saltWords().size(), 17u);
    EXPECT_EQ(unitWords().size(), 7u);
    EXPECT_EQ(notGeneric().size(), 19u);
}

}  // namespace
}  // namespace zelt::Clinical
