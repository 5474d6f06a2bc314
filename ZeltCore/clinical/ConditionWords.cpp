/*
 * Holds the word tables that tokens(), matches() and region() consult. Each is built on the first
 * call and returned as a reference that stays valid afterwards. Words to be compared are in lower
 * case, because the text is lowered before the lookup.
 */
#include "ZeltCore/clinical/ConditionWords.hpp"

namespace zelt::Clinical {

const std::set<std::string>& stopWords() {
    // Looked up before synonyms and the cut, so entries must be whole words.
    static const std::set<std::string> words{
        "of",          "the",       "a",        "an",       "at",       "with",      "on",      "by",
        "and",         "in",        "to",       "for",      "joint",    "sided",     "side",    "use",
        "probable",    "suspected", "possible", "likely",   "early",    "incipient", "small",   "mild",
        "changes",     "arterial",  "essential", "mixed",   "primary",  "benign",    "systemic", "intermittent",
        "sensation",   "slight",    "visible",  "reported", "patient",  "unspecified", "syndrome", "other",
    };
    return words;
}

const std::set<std::string>& differentKind() {
    // A full word such as "pulmonary" would never be found here.
    static const std::set<std::string> words{"pulmonar", "portal", "ocular", "intracra", "gestatio", "secondar"};
    return words;
}

const std::map<std::string, std::string>& synonyms() {
    // A replacement is not looked up again, but it is still cut: "dyslipidemia" ends as
    // "dyslipid".
    static const std::map<std::string, std::string> table{
        {"nicotine", "tobacco"},       {"smoking", "tobacco"},         {"smoker", "tobacco"},
        {"lesion", "tear"},            {"degenerative", "degener"},    {"degeneration", "degener"},
        {"hyperlipidemia", "dyslipidemia"}, {"apnoea", "apnea"},       {"apnoe", "apnea"},
        {"fluttering", "flutter"},     {"flutters", "flutter"},
    };
    return table;
}

const std::vector<BodyRegion>& bodyRegions() {
    // The sided name is in lower case because it follows "Left " or "Right "; the others are
    // returned as written.
    static const std::vector<BodyRegion> regions{
        {"shoulder", true,
         {"shoulder", "supraspinatus", "subacromial", "acromioclavicular", "glenoid", "labrum", "rotator"}},
        {"Kidneys", false, {"renal", "nephrolithiasis", "kidney"}},
        {"Bowel", false, {"sigmoid", "colon", "hemorrhoid", "diverticul", "hemicolectomy"}},
    };
    return regions;
}

}  // namespace zelt::Clinical
