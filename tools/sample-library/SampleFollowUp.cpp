/*
 * Builds a laboratory letter in Slovak and English together with the facts extracted from it. One
 * table of results feeds both pages and the observations, so the laboratory values in them cannot
 * drift apart. The weight, the BMI and the sentences of the letter are typed out by hand and the
 * summary repeats some of the results, so a changed number must be followed through these texts.
 */
#include "tools/sample-library/SampleFollowUp.hpp"

#include <optional>

#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {
namespace {

using Kind = Block::Kind;

// One laboratory row. The flag is typed in, not worked out from the range, so value, range and
// flag must be changed together: glucose 5.9 lies above 5,6 and is marked high, eGFR 89 is not
// above 90 and is marked low.
struct Result {
    const char* name;
    const char* slovak;
    double value;
    // Digits after the comma in print: 4.05 with 2 becomes 4,05, while 41 with 0 stays 41.
    int decimals;
    const char* unit;
    // Printed as it stands in both tables, so the English one shows the decimal comma too.
    const char* range;
    const char* flag;
};

// Better than in October: the diet and the running show.
constexpr Result results[] = {
    {"HbA1c", "HbA1c (IFCC)", 41, 0, "mmol/mol", "20 – 42", "normal"},
    {"Glucose (fasting)", "Glukóza nalačno", 5.9, 1, "mmol/l", "3,9 – 5,6", "high"},
    {"Total cholesterol", "Cholesterol celkový", 4.05, 2, "mmol/l", "< 5,00", "normal"},
    {"LDL cholesterol", "LDL cholesterol", 2.18, 2, "mmol/l", "< 3,00", "normal"},
    {"HDL cholesterol", "HDL cholesterol", 1.26, 2, "mmol/l", "> 1,00", "normal"},
    {"Triglycerides", "Triacylglyceroly", 1.32, 2, "mmol/l", "< 1,70", "normal"},
    {"Creatinine", "Kreatinín", 93, 0, "µmol/l", "62 – 106", "normal"},
    {"eGFR", "eGFR (CKD-EPI)", 89, 0, "ml/min/1,73 m²", "> 90", "low"},
};

}  // namespace

Document glucoseAndLipidCheck() {
    const std::string day = "2026-11-09";
    Document d{"General practitioner/2026-11-09 Kontrola glykémie a lipidov.pdf", Form::pdf, "sk", day, {}, {}, true};
    Extraction& e = d.extraction;
    std::vector<std::vector<std::string>> original{{"Vyšetrenie", "Výsledok", "Jednotka", "Ref. hodnoty"}};
    std::vector<std::vector<std::string>> english{{"Test", "Result", "Unit", "Reference range"}};
    for (const Result& r : results) {
        // Formatted once, so both tables and the observation carry the same text, while the
        // observation also keeps the plain number.
        const std::string printed = commaNumber(r.value, r.decimals);
        original.push_back({r.slovak, printed, r.unit, r.range});
        english.push_back({r.name, printed, r.unit, r.range});
        e.observations.push_back({day, 1, "lab", r.name, r.slovak, printed, r.value, r.unit, r.range, r.flag});
    }
    // Weight has neither a range nor a flag, BMI only a flag. A BMI of 25.8 at 85.5 kg means a
    // height of about 1.82 m, so a new weight needs a new BMI, here, in both letters and in the
    // summary.
    e.observations.push_back({day, 1, "measurement", "Weight", "hmotnosť", "85,5", 85.5, "kg", std::nullopt, std::nullopt});
    e.observations.push_back({day, 1, "measurement", "BMI", "BMI", "25,8", 25.8, "kg/m2", std::nullopt, "high"});

    const std::vector<std::string> head{"Všeobecná ambulancia pre dospelých", "MUDr. Jana Kollárová",
                                        "Jarná 2, 917 01 Trnava"};
    const std::string patient = "Pacient: " + std::string(patientName) + "    Nar.: " + std::string(birthDayPrinted);
    const std::string patientEn = "Patient: " + std::string(patientName) + "    Born: " + std::string(birthDayPrinted);
    d.pages = {letterPage(
        head, "KONTROLA GLYKÉMIE A LIPIDOV",
        {text({patient, "Odber krvi: " + printedDay(day) + " 07:40, nalačno"}), {Kind::table, {}, original},
         text({"Hmotnosť 85,5 kg, BMI 25,8. Od jesene behá dvakrát týždenne.",
               "Lipidy na atorvastatíne v cieľových hodnotách, glykémia nalačno mierne nad normou. "
               "Pokračovať v liečbe a pohybe, kontrola pri preventívnej prehliadke."}),
         {Kind::signature, {"MUDr. Jana Kollárová, všeobecný lekár"}, {}}},
        "GLUCOSE AND LIPID CHECK",
        {text({patientEn, "Blood taken: " + printedDay(day) + " 07:40, fasting"}), {Kind::table, {}, english},
         text({"Weight 85.5 kg, BMI 25.8. Running twice a week since the autumn.",
               "Lipids on atorvastatin at target, fasting glucose slightly above range. "
               "Continue the treatment and the exercise; next check at the preventive check-up."}),
         {Kind::signature, {"MUDr. Jana Kollárová, general practitioner"}, {}}})};
    e.title = "Glucose and lipid check — general practitioner";
    e.documentType = "lab_report";
    e.specialty = "General practice";
    e.providerName = "MUDr. Jana Kollárová";
    e.facilityName = "Všeobecná ambulancia pre dospelých";
    e.language = "sk";
    e.summaryEn = "Glucose and lipid check on 09.11.2026: LDL cholesterol 2.18 mmol/l and HbA1c 41 mmol/mol within "
                  "range on atorvastatin; fasting glucose 5.9 mmol/l slightly raised. Weight 85.5 kg, BMI 25.8.";
    e.dates = {{day, "collection", "Blood sample taken", 1}};
    // The event takes its text from summaryEn, so the summary must be set before this line.
    e.events = {{day, "Glucose and lipid check", e.summaryEn, 1, 1}};
    finish(e, day);
    return d;
}

}  // namespace zelt::sample
