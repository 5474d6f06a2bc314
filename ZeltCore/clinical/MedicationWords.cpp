/*
 * Supplies the word tables that medication names are matched against. Each function builds its
 * table on the first call and then returns a reference to that same object, so an iterator from
 * one call can be compared with end() from another. Lookups are exact, so an entry has to be spelt
 * the way the parser leaves its words: lower case, with spaces in place of hyphens.
 */
#include "ZeltCore/clinical/MedicationWords.hpp"

namespace zelt::Clinical {

// A key covers the whole name, which is why "flector rapid" stands beside "flector". Generics of
// two drugs have the same "a/b" shape that parseMedName gives a combination.
const std::map<std::string, std::string>& knownGenerics() {
    static const std::map<std::string, std::string> table{
        {"atoris", "atorvastatin"},
        {"nebilet", "nebivolol"},
        {"ozempic", "semaglutide"},
        {"concor", "bisoprolol"},
        {"vasotec", "enalapril"},
        {"benicar", "olmesartan"},
        {"benicar hct", "olmesartan/hydrochlorothiazide"},
        {"remeron", "mirtazapine"},
        {"ambien", "zolpidem"},
        {"inderal", "propranolol"},
        {"seroquel", "quetiapine"},
        {"lyrica", "pregabalin"},
        {"dalacin c", "clindamycin"},
        {"dalacin", "clindamycin"},
        {"flector", "diclofenac"},
        {"depo medrol", "methylprednisolone"},
        {"mesocain", "trimecaine"},
        {"lamisil", "terbinafine"},
        {"augmentin", "amoxicillin/clavulanate"},
        {"chantix", "varenicline"},
        {"tolura", "telmisartan"},
        {"telmisartan actavis", "telmisartan"},
        {"teldipin", "telmisartan/amlodipine"},
        {"nebitrix", "nebivolol"},
        {"mydocalm", "tolperisone"},
        {"aulin", "nimesulide"},
        {"suprax", "cefixime"},
        {"ketonal", "ketoprofen"},
        {"ketonal forte", "ketoprofen"},
        {"analgin", "metamizole"},
        {"magnosolv", "magnesium"},
        {"flector rapid", "diclofenac"},
        {"mounjaro", "tirzepatide"},
    };
    return table;
}

// Looked up with the complete base after its words are joined; a hit replaces both base and
// display.
const std::map<std::string, SpellingFix>& spellingFixes() {
    static const std::map<std::string, SpellingFix> table{
        {"depomedcrol", {"depo medrol", "Depo-Medrol"}},
        {"depomedrol", {"depo medrol", "Depo-Medrol"}},
    };
    return table;
}

// Applied once to each word, and the result is not looked up again, so a correction must itself be
// final: "ataris" becomes "atoris", which is a key of knownGenerics.
const std::map<std::string, std::string>& wordFixes() {
    static const std::map<std::string, std::string> table{
        {"amlopidine", "amlodipine"},
        {"ataris", "atoris"},
        {"telmisartane", "telmisartan"},
    };
    return table;
}

// These words are dropped wherever they stand in a name, so a name made only of them ends with an
// empty base.
const std::set<std::string>& formWords() {
    static const std::set<std::string> words{
        "otc",     "tablet",       "tablets",  "tbl",       "tabs",   "capsule", "capsules", "cps",   "cream",
        "rinse",   "supplement",   "supplements", "injection", "inj", "gel",     "ointment", "solution", "drops",
        "spray",   "pen",          "retard",   "sr",        "xr",     "gra",     "eff",      "effervescent",
        "granules", "granulate",   "sachet",   "sachets",   "flm",    "por",     "sol",      "film",  "coated",
    };
    return words;
}

// Dropped only while another word remains, so "Calcium 500 mg" still gives "calcium".
const std::set<std::string>& saltWords() {
    static const std::set<std::string> words{
        "calcium",  "sodium",    "potassium", "besylate",  "besilate",  "maleate",     "hydrochloride",
        "hcl",      "tartrate",  "succinate", "fumarate",  "mesylate",  "citrate",     "dihydrate",
        "hydrobromide", "acetate", "phosphate",
    };
    return words;
}

// These count as units only after a number.
const std::set<std::string>& unitWords() {
    static const std::set<std::string> words{"g", "mg", "mcg", "ug", "ml", "iu", "x"};
    return words;
}

// A single one of these among the words in the parenthesis rejects it as a generic, as in "(not
// recorded)".
const std::set<std::string>& notGeneric() {
    static const std::set<std::string> words{
        "not",  "as",     "awaiting", "ordered", "name", "unclear", "receipt", "recorded", "charted", "unspecified",
        "patient", "plan", "active",  "list",    "follow", "mail",  "order",   "home",     "prn",
    };
    return words;
}

}  // namespace zelt::Clinical
